#ifndef MORAVEL_TESTS_ARENA_ARENATESTHELPERS_H
#define MORAVEL_TESTS_ARENA_ARENATESTHELPERS_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arena/arena.h"
#include "arena/worldloader.h"

// An arena on a world given as text; fails the test when it cannot be made.
inline std::unique_ptr<Arena> MakeArena(const std::string& worldText, RobotKind kind = ROBOT_KHEPERA,
                                        uint32_t seed = 1)
{
    World world;
    std::string error;
    std::unique_ptr<Arena> arena;
    EXPECT_EQ(0, WorldLoader::Parse(worldText, "test.world", world, error)) << error;
    EXPECT_EQ(0, Arena::Create(world, "test.world", kind, seed, arena, error)) << error;
    return arena;
}

inline std::string ShippedWorld(const std::string& name)
{
    return std::string(MORAVEL_ARENA_WORLD_DIR) + "/" + name;
}

inline std::unique_ptr<Arena> MakeShippedArena(const std::string& name, RobotKind kind = ROBOT_KHEPERA,
                                               uint32_t seed = 1)
{
    World world;
    std::string error;
    std::unique_ptr<Arena> arena;
    EXPECT_EQ(0, WorldLoader::LoadFile(ShippedWorld(name), world, error)) << error;
    EXPECT_EQ(0, Arena::Create(world, name, kind, seed, arena, error)) << error;
    return arena;
}

// The numbers after the reply letter of "x,1,2,3\r\n".
inline std::vector<int> ReplyValues(const std::string& reply)
{
    std::vector<int> values;
    size_t pos = reply.find(',');
    while (pos != std::string::npos)
    {
        values.push_back(std::stoi(reply.substr(pos + 1)));
        pos = reply.find(',', pos + 1);
    }
    return values;
}

// True when `reply` is `prefix` followed by exactly `count` values ",v"
// with 0 <= v <= `max` and then "\r\n".
inline bool IsReadingReply(const std::string& reply, const std::string& prefix, int count, int max = 1023)
{
    if (reply.compare(0, prefix.size(), prefix) != 0 || reply.size() < prefix.size() + 2 ||
        reply.compare(reply.size() - 2, 2, "\r\n") != 0)
        return false;
    const std::string body = reply.substr(prefix.size(), reply.size() - prefix.size() - 2);
    int seen = 0;
    size_t i = 0;
    while (i < body.size())
    {
        if (body[i] != ',' || ++i == body.size())
            return false;
        size_t start = i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9')
            ++i;
        if (i == start || i - start > 5 || std::stoi(body.substr(start, i - start)) > max)
            return false;
        ++seen;
    }
    return seen == count;
}

// True when `text` is `prefix`, one or more digits and then `suffix`.
inline bool IsNumbered(const std::string& text, const std::string& prefix, const std::string& suffix)
{
    if (text.size() <= prefix.size() + suffix.size() || text.compare(0, prefix.size(), prefix) != 0 ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    for (size_t i = prefix.size(); i < text.size() - suffix.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Wheel commands from the eight proximity readings (0 left ... 5 right, 6 and 7 rear):
// obstacles on one side speed up the wheel on that side, so the robot turns away;
// equal readings on both sides cancel, so a corridor does not slow it down.
inline void AvoidingReflex(const std::vector<int>& ir, int& left, int& right)
{
    static const double toLeft[8] = {6, 8, 6, -24, -16, -6, 0, 0};
    static const double toRight[8] = {-6, -16, -24, 6, 8, 6, 0, 0};
    double l = 8, r = 8;
    for (int i = 0; i < 8; ++i)
    {
        l += toLeft[i] * ir[i] / 600.0;
        r += toRight[i] * ir[i] / 600.0;
    }
    if (l + r < 0) // turn on the spot rather than back away
    {
        if (std::fabs(l) > std::fabs(r))
            r = std::fabs(l);
        else
            l = std::fabs(r);
    }
    left = static_cast<int>(std::lround(std::clamp(l, -40.0, 40.0)));
    right = static_cast<int>(std::lround(std::clamp(r, -40.0, 40.0)));
}

#endif
