#ifndef MORAVEL_ROBOT_GLIDRATRIMS_H
#define MORAVEL_ROBOT_GLIDRATRIMS_H

#include <atomic>

// The flyer's two trims as its trim window shows them: offsets added to the
// pitch and the direction servo, each -127 ... 127. The window (GUI thread)
// writes them and the motor command (the thread that drives the flyer)
// reads them while a run goes on, hence atomics; without a window they keep
// their initial values unless set directly.
class GlidraTrims
{
public:
    static const int MIN_VALUE = -127;
    static const int MAX_VALUE = 127;
    static const int INITIAL_PITCH = 35;
    static const int INITIAL_DIRECTION = 0;

    GlidraTrims() : mPitch(INITIAL_PITCH), mDirection(INITIAL_DIRECTION) {}

    int GetPitch() const { return mPitch.load(); }
    int GetDirection() const { return mDirection.load(); }
    // Values outside MIN_VALUE ... MAX_VALUE are brought to the nearer end.
    void SetPitch(int value) { mPitch = Clamp(value); }
    void SetDirection(int value) { mDirection = Clamp(value); }

private:
    static int Clamp(int value) { return value < MIN_VALUE ? MIN_VALUE : (value > MAX_VALUE ? MAX_VALUE : value); }

    std::atomic<int> mPitch;
    std::atomic<int> mDirection;
};

#endif
