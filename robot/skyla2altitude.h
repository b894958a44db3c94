#ifndef MORAVEL_ROBOT_SKYLA2ALTITUDE_H
#define MORAVEL_ROBOT_SKYLA2ALTITUDE_H

// The airship's automatic altitude control: it replaces the vertical
// propeller command by one computed from the altitude sensor.
//
// Real airship: the last six altitude readings (oldest at mAltWindowIdx)
// and three integer means of them: all six, the three oldest, the three
// newest. The sensor reads more the nearer the floor is. Each command,
// checked in this order:
//   mean of six > 60            near the floor: speed + 3
//   mean of six <= 34           high enough: 0
//   oldest mean > newest mean   rising: speed - 15
//   newest mean > oldest mean   sinking: the larger of speed + 3 and 25
// then the speed is kept within 0 ... 75. Equal means leave it.
// Simulation: altitude <= 104 gives 105 - altitude, >= 146 gives
// 145 - altitude, anything between 0.
class Skyla2Altitude
{
public:
    static constexpr int WINDOW_SIZE = 6;
    static constexpr unsigned char START_ALTITUDE = 60;
    static constexpr int UPPER_BOUND = 60;
    static constexpr int LOWER_BOUND = 34;
    static constexpr int STEP = 3;
    static constexpr int DROP = 15;
    static constexpr int SINK_SPEED = 25;
    static constexpr int MAX_SPEED = 75;

    Skyla2Altitude();

    // A full window of START_ALTITUDE, speed and means 0.
    void Reset();
    // Stores a reading at the write position and advances it.
    void Record(unsigned char altitude);
    // The real airship's vertical command after one more step.
    signed char NextVertical();
    // The simulated airship's vertical command for `altitude`.
    static signed char SimulationVertical(unsigned char altitude);

    signed char GetSpeed() const { return mAltSpeed; }
    unsigned short GetMean(int which) const { return mAltAvg[which]; }
    unsigned char GetWindowIndex() const { return mAltWindowIdx; }

private:
    unsigned char mAltWindowIdx;
    unsigned char mAltWindow[WINDOW_SIZE];
    signed char mAltSpeed;
    unsigned short mAltAvg[3];
};

#endif
