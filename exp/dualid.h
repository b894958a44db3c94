#ifndef MORAVEL_EXP_DUALID_H
#define MORAVEL_EXP_DUALID_H

// The registry identity of an experiment: the experiment kind's code and the
// code of the robot kind it belongs to (both four-character codes).
struct DualID
{
    DualID() : mFirst(0), mSecond(0) {}
    DualID(int first, int second) : mFirst(first), mSecond(second) {}

    bool operator==(const DualID& other) const { return mFirst == other.mFirst && mSecond == other.mSecond; }
    bool operator!=(const DualID& other) const { return !(*this == other); }

    int mFirst;  // experiment code
    int mSecond; // robot id
};

#endif
