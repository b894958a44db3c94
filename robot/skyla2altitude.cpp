/*
 * Computes the vertical propeller command from altitude readings. Record fills a ring of recent
 * readings, and NextVertical compares its means to adjust a speed kept between calls, so the order
 * of calls matters. SimulationVertical uses only its argument.
 */
#include "robot/skyla2altitude.h"

Skyla2Altitude::Skyla2Altitude()
{
    Reset();
}

void Skyla2Altitude::Reset()
{
    mAltWindowIdx = 0;
    for (unsigned char& entry : mAltWindow)
        entry = START_ALTITUDE;
    mAltSpeed = 0;
    mAltAvg[0] = mAltAvg[1] = mAltAvg[2] = 0;
}

void Skyla2Altitude::Record(unsigned char altitude)
{
    mAltWindow[mAltWindowIdx] = altitude;
    mAltWindowIdx = (unsigned char)((mAltWindowIdx + 1) % WINDOW_SIZE);
}

signed char Skyla2Altitude::NextVertical()
{
    const int half = WINDOW_SIZE / 2;
    int all = 0, oldest = 0, newest = 0;
    for (int i = 0; i < WINDOW_SIZE; ++i)
    {
        // The write position holds the oldest value.
        const int value = mAltWindow[(mAltWindowIdx + i) % WINDOW_SIZE];
        all += value;
        if (i < half)
            oldest += value;
        else
            newest += value;
    }
    // Integer division drops fractions: after a reset, one reading of 65 gives means 60, 60 and
    // 61, so the upper bound is not exceeded, but the sinking case applies and the speed becomes
    // 25.
    mAltAvg[0] = (unsigned short)(all / WINDOW_SIZE);
    mAltAvg[1] = (unsigned short)(oldest / half);
    mAltAvg[2] = (unsigned short)(newest / half);

    int speed = mAltSpeed;
    if (mAltAvg[0] > UPPER_BOUND)
        speed += STEP;
    else if (mAltAvg[0] <= LOWER_BOUND)
        speed = 0;
    else if (mAltAvg[1] > mAltAvg[2])
        speed -= DROP;
    else if (mAltAvg[2] > mAltAvg[1])
        speed = speed + STEP > SINK_SPEED ? speed + STEP : SINK_SPEED;
    if (speed < 0)
        speed = 0;
    if (speed > MAX_SPEED)
        speed = MAX_SPEED;
    mAltSpeed = (signed char)speed;
    return mAltSpeed;
}

signed char Skyla2Altitude::SimulationVertical(unsigned char altitude)
{
    // Results run from 105 down to -110, so the casts to signed char lose nothing.
    if (altitude <= 104)
        return (signed char)(105 - altitude);
    if (altitude >= 146)
        return (signed char)(145 - altitude);
    return 0;
}
