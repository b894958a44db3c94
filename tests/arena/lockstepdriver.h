#ifndef MORAVEL_TESTS_ARENA_LOCKSTEPDRIVER_H
#define MORAVEL_TESTS_ARENA_LOCKSTEPDRIVER_H

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "arena/firmwaresession.h"
#include "arenatesthelpers.h"

// An arena on a world given as text, driven through robot 0's firmware in
// lockstep steps of 100 ms, as a peer on its terminal drives it.
class LockstepDriver
{
public:
    explicit LockstepDriver(const std::string& worldText, RobotKind kind = ROBOT_KHEPERA)
        : mArena(MakeArena(worldText, kind)), mSession(*mArena, TIMING_LOCKSTEP, 0.1)
    {
    }
    // `steps` motor commands D at these speeds, each a world step.
    void Drive(int left, int right, int steps)
    {
        const std::string command = "D," + std::to_string(left) + "," + std::to_string(right);
        for (int i = 0; i < steps; ++i)
            ASSERT_EQ("d\r\n", mSession.Execute(command));
    }
    // The workbench's reset request: the robot back at its start.
    void Reset()
    {
        std::string out;
        mSession.Feed("\xEE\xEE", 2, out);
    }
    Arena& GetArena() { return *mArena; }

protected:
    std::unique_ptr<Arena> mArena;
    FirmwareSession mSession;
};

#endif
