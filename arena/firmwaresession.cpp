/*
 * Turns a byte stream into commands for one robot and appends the replies to the caller's string.
 * Feed picks out the reset pair and collects lines, Execute checks the command letter, and
 * Dispatch carries the command out on the robot's devices. With a gate, D leaves the session held:
 * Feed then only queues input until Release sends the reply and passes the queue through Feed
 * again. Line state survives between calls to Feed, so a command may arrive in pieces.
 */
#include "arena/firmwaresession.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "arena/ambientlightsensor.h"
#include "arena/floorsensor.h"
#include "arena/irproximitysensor.h"
#include "arena/linearcamera.h"
#include "arena/lockstepgate.h"
#include "arena/wheeldrive.h"

namespace
{
const char* const PROTOCOL_ERROR = "z,Protocol error\r\n";
const unsigned char RESET_BYTE = 0xEE;

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t comma = line.find(',', start);
        // Empty fields are kept, so there is at least one part, and "D,5," gives "D", "5" and "",
        // whose last part ParseInt refuses.
        parts.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

// A decimal integer with an optional sign and nothing else, within [lo, hi].
bool ParseInt(const std::string& text, long lo, long hi, long& value)
{
    // Twelve characters hold any int with its sign ("-2147483648" has 11) and cannot overflow the
    // long long below.
    if (text.empty() || text.size() > 12)
        return false;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size())
        return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < lo || v > hi)
        return false;
    value = static_cast<long>(v);
    return true;
}
} // namespace

// A robot index out of range falls back to robot 0, a step of zero or less becomes 0.1 s, and a
// gate is dropped outside lockstep, so a real-time session is never held.
FirmwareSession::FirmwareSession(Arena& arena, ArenaTiming timing, double stepSeconds, int robot,
                                 LockstepGate* gate)
    : mArena(arena), mRobot(robot >= 0 && robot < arena.GetRobotCount() ? robot : 0),
      mGate(timing == TIMING_LOCKSTEP ? gate : nullptr), mTiming(timing),
      mStep(stepSeconds > 0.0 ? stepSeconds : 0.1)
{
}

void FirmwareSession::Release(std::string& out)
{
    if (!mHeld)
        return;
    mHeld = false;
    out += "d\r\n";
    // The queue is moved out and mHeld cleared before Feed runs. A second D in the queue can then
    // hold the session again and put the bytes after it into the emptied mPending.
    std::string pending;
    pending.swap(mPending);
    Feed(pending.data(), pending.size(), out);
}

void FirmwareSession::Disconnected()
{
    mHeld = false;
    mPending.clear();
}

void FirmwareSession::Feed(const char* data, size_t length, std::string& out)
{
    for (size_t i = 0; i < length; ++i)
    {
        // Tested for each byte because a D earlier in this same buffer may just have set it. With
        // 4000 bytes queued and 200 left, 96 are kept.
        if (mHeld)
        {
            // Kept for after the step, as much as a robot's input queue holds;
            // a peer that sends more while it waits loses the rest.
            mPending.append(data + i, std::min(length - i, MAX_PENDING - std::min(MAX_PENDING, mPending.size())));
            return;
        }
        const unsigned char c = static_cast<unsigned char>(data[i]);
        // The flag outlives the call, so a reset pair split over two reads still counts. When
        // another byte follows, the 0xEE joins the line first and that byte is then handled as
        // usual.
        if (mPendingReset)
        {
            mPendingReset = false;
            if (c == RESET_BYTE)
            {
                mArena.ResetPose(mRobot);
                continue;
            }
            mLine.push_back(static_cast<char>(RESET_BYTE)); // a lone 0xEE is part of a (bad) line
        }
        if (c == '\n' || c == '\r')
        {
            // An overlong line gets its one error reply here, at its end. Empty lines are silent,
            // so "\r\n" after a command does not cause a second reply.
            if (mOverflow)
                out += PROTOCOL_ERROR;
            else if (!mLine.empty())
                out += Execute(mLine);
            mOverflow = false;
            mLine.clear();
            continue;
        }
        // Must come before the reset test: mLine is empty while a long line is discarded, so an
        // 0xEE in its tail would pass for the start of a reset.
        if (mOverflow)
            continue;
        if (c == RESET_BYTE && mLine.empty())
        {
            mPendingReset = true;
            continue;
        }
        // A line of exactly 128 characters is accepted; the 129th discards it.
        if (mLine.size() >= MAX_LINE)
        {
            mOverflow = true;
            mLine.clear();
            continue;
        }
        mLine.push_back(static_cast<char>(c));
    }
}

std::string FirmwareSession::Execute(const std::string& line)
{
    std::vector<std::string> parts = Split(line);
    const std::string& head = parts[0];
    if (head.size() != 1 || head[0] < 'A' || head[0] > 'Z')
        return PROTOCOL_ERROR;
    // Copied, since erasing the first part invalidates head.
    const char command = head[0];
    parts.erase(parts.begin());
    return Dispatch(command, parts);
}

std::string FirmwareSession::Values(char letter, const std::vector<int>& values) const
{
    std::string reply(1, letter);
    for (int v : values)
    {
        reply += ',';
        reply += std::to_string(v);
    }
    reply += "\r\n";
    return reply;
}

std::string FirmwareSession::Dispatch(char command, const std::vector<std::string>& args)
{
    ArenaRobot& robot = Robot();
    RobotDevices& dev = robot.Devices();
    const bool khepera = robot.GetKind() == ROBOT_KHEPERA;
    long a = 0, b = 0, c = 0;
    // A successful case returns its reply; a break leads to the error line at the end. Arguments
    // are checked before anything is changed, so a refused command has no effect.
    switch (command)
    {
    case 'A':
        if (args.size() != 3 || !ParseInt(args[0], INT_MIN, INT_MAX, a) || !ParseInt(args[1], INT_MIN, INT_MAX, b) ||
            !ParseInt(args[2], INT_MIN, INT_MAX, c))
            break;
        mGains[0] = a;
        mGains[1] = b;
        mGains[2] = c;
        return "a\r\n";
    case 'B':
        if (!args.empty())
            break;
        return "b,1,0\r\n";
    case 'D':
        // Speeds beyond the motors' range are clamped, as the motors saturate.
        if (args.size() != 2 || !ParseInt(args[0], -100000, 100000, a) || !ParseInt(args[1], -100000, 100000, b))
            break;
        dev.drive->SetSpeed(a, b);
        if (mGate)
        {
            // The reply waits for the others' commands and the world's step.
            mGate->Arrive(mRobot);
            mHeld = true;
            // Nothing is sent yet: Release supplies the "d" line.
            return std::string();
        }
        // Without a gate the session steps the world itself, before the reply, so the peer's next
        // query meets the world after the step.
        if (mTiming == TIMING_LOCKSTEP)
            mArena.Step(mStep);
        return "d\r\n";
    case 'E':
        if (!args.empty())
            break;
        return Values('e', {dev.drive->GetMeasuredLeft(), dev.drive->GetMeasuredRight()});
    case 'G':
        if (args.size() != 2 || !ParseInt(args[0], INT_MIN, INT_MAX, a) || !ParseInt(args[1], INT_MIN, INT_MAX, b))
            break;
        // The casts lose nothing, as ParseInt has already limited both values to the int range.
        dev.drive->SetCounters(static_cast<int32_t>(a), static_cast<int32_t>(b));
        return "g\r\n";
    case 'H':
        if (!args.empty())
            break;
        return Values('h', {dev.drive->GetCounterLeft(), dev.drive->GetCounterRight()});
    case 'I':
        if (!khepera || args.size() != 1 || !ParseInt(args[0], 0, 5, a))
            break;
        // Channels other than 3, and channel 3 on a robot without a floor sensor, read 0 instead
        // of failing.
        return Values('i', {a == 3 && dev.floor ? dev.floor->GetReading() : 0});
    case 'L':
        if (args.size() != 2 || !ParseInt(args[0], 0, 1, a) || !ParseInt(args[1], 0, 2, b))
            break;
        mLeds[a] = b == 2 ? !mLeds[a] : b == 1;
        return "l\r\n";
    case 'N':
    {
        if (!args.empty())
            break;
        std::vector<int> values;
        for (const IrProximitySensor* s : dev.proximity)
            values.push_back(s->GetReading());
        return Values('n', values);
    }
    case 'O':
    {
        if (!args.empty())
            break;
        std::vector<int> values;
        for (const AmbientLightSensor* s : dev.ambient)
            values.push_back(s->GetReading());
        return Values('o', values);
    }
    case 'T':
        if (!khepera || !dev.camera || args.size() < 2 || args[0] != "2")
            break;
        if (args[1] == "U" && args.size() == 3 && ParseInt(args[2], INT_MIN, INT_MAX, a))
        {
            // Repeating the set-up of an active turret still gets its reply but does not sense
            // again.
            if (!dev.camera->IsActive())
            {
                dev.camera->SetActive(true);
                mArena.Resense(mRobot); // the turret delivers pixels from now on
            }
            return "t,2,u\r\n";
        }
        if (args[1] == "T" && args.size() == 2 && dev.camera->IsActive())
        {
            const auto& pixels = dev.camera->GetPixels();
            // Values builds "t,v0,..."; inserting after the first letter makes it "t,2,t,v0,...".
            return Values('t', std::vector<int>(pixels.begin(), pixels.end())).insert(1, ",2,t");
        }
        break;
    case 'W':
        if (!khepera || args.size() != 2 || !ParseInt(args[0], INT_MIN, INT_MAX, a) ||
            !ParseInt(args[1], INT_MIN, INT_MAX, b))
            break;
        mBusAddress = a;
        mBusValue = b;
        return "w\r\n";
    default:
        break;
    }
    return PROTOCOL_ERROR;
}

void FirmwareSession::ResetFirmware()
{
    // These must match the initial values in the class, or a reconnected peer would meet a
    // different robot than the first one did.
    mLeds[0] = mLeds[1] = false;
    mGains[0] = 3800;
    mGains[1] = 800;
    mGains[2] = 100;
    mBusAddress = mBusValue = 0;
    // The turret then refuses T,2,T until the new peer sends T,2,U.
    if (LinearCamera* camera = Robot().Devices().camera)
        camera->SetActive(false);
}

void FirmwareSession::Reconnected()
{
    // Input state is cleared in both timings, so the old peer's half line or queued commands
    // cannot run for the new one. LEDs, gains and the turret keep their state in real time.
    mLine.clear();
    mOverflow = false;
    mPendingReset = false;
    mHeld = false;
    mPending.clear();
    if (mTiming == TIMING_LOCKSTEP)
    {
        ResetFirmware();
        // Alone with obstacle robots at most: the whole world starts again.
        if (mArena.GetDrivenCount() > 1)
            mArena.ResetPose(mRobot);
        else
            mArena.Restart();
    }
}

void FirmwareSession::AdvanceTo(double seconds)
{
    if (mTiming == TIMING_REALTIME)
        mClock.AdvanceTo(mArena, seconds);
}
