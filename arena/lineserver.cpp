/*
 * Runs one poll loop for all lines. A round collects descriptors, waits for input, lets
 * time-driven sessions reply, hands input to the sessions and then lets the gate step the world
 * and release held replies. Lines and sessions are paired by index and stay owned by the caller.
 */
#include "arena/lineserver.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <poll.h>

#include "arena/irobotline.h"
#include "arena/irobotsession.h"
#include "arena/lockstepgate.h"

namespace
{
const int POLL_MS = 100;
// While a session has timed work (an embedded epoch in real time).
const int TIMED_POLL_MS = 1;
} // namespace

signed char ServeLines(const std::vector<IRobotLine*>& lines, const std::vector<IRobotSession*>& sessions,
                       LockstepGate* gate, const std::atomic<bool>& stop, std::string& error,
                       const std::vector<int>& robots,
                       const std::function<void()>& afterRound)
{
    // At least one line is needed because sessions[0] is used as the clock below.
    if (lines.empty() || lines.size() != sessions.size() || (!robots.empty() && robots.size() != lines.size()))
    {
        error = "moravel-arena - Every line needs its robot.";
        return 3;
    }
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&start]() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<char> buffer(4096);
    std::string replies;
    std::vector<pollfd> fds;
    std::vector<size_t> first(lines.size()), count(lines.size());
    double waitingSince = -1.0; // when the first robot of the step sent its motor command
    while (!stop.load())
    {
        fds.clear();
        bool timed = false;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            int own[IRobotLine::MAX_DESCRIPTORS];
            const int n = lines[i]->Descriptors(own);
            first[i] = fds.size();
            count[i] = static_cast<size_t>(n);
            for (int k = 0; k < n; ++k)
                fds.push_back(pollfd{own[k], POLLIN, 0});
            // One session with timed work shortens the wait for all lines.
            timed = timed || sessions[i]->HasTimedWork();
        }
        const int r = poll(fds.data(), fds.size(), timed ? TIMED_POLL_MS : POLL_MS);
        if (r < 0)
        {
            // A signal that interrupts the wait leads straight back to the test of `stop`.
            if (errno == EINTR)
                continue;
            error = std::string("moravel-arena - Waiting on the robots' lines failed: ") + std::strerror(errno) + ".";
            return 3;
        }
        const double now = elapsed();
        // The clock moves before the sessions are polled, so their timed replies are based on the
        // current time.
        sessions[0]->AdvanceTo(now);
        for (size_t i = 0; i < lines.size(); ++i)
        {
            replies.clear();
            sessions[i]->Poll(now, replies);
            if (!replies.empty())
                lines[i]->Deliver(replies);
        }
        for (size_t i = 0; i < lines.size(); ++i)
        {
            // The events keep the order in which Descriptors listed them; unused places stay 0.
            short revents[IRobotLine::MAX_DESCRIPTORS] = {0, 0};
            for (size_t k = 0; k < count[i]; ++k)
                revents[k] = fds[first[i] + k].revents;
            lines[i]->Handle(revents, *sessions[i], gate, robots.empty() ? static_cast<int>(i) : robots[i], buffer);
        }
        // Every robot that waits for a step gets its reply once the world
        // moved; a peer that never sends its command holds the others up only so long.
        long waitedMs = 0;
        if (gate && gate->AnyoneWaiting())
        {
            // Set once per step, so later arrivals do not restart the time limit.
            if (waitingSince < 0.0)
                waitingSince = elapsed();
            waitedMs = static_cast<long>((elapsed() - waitingSince) * 1000.0);
        }
        while (gate && gate->TryStep(waitedMs))
        {
            // With the wait back at zero, another pass steps only if every connected robot has
            // arrived again, not because of the old timeout.
            waitingSince = -1.0;
            waitedMs = 0;
            for (size_t i = 0; i < lines.size(); ++i)
                if (sessions[i]->IsHeld())
                {
                    // The string is shared by all lines and must be emptied before the next
                    // session fills it.
                    replies.clear();
                    sessions[i]->Release(replies);
                    lines[i]->Deliver(replies);
                }
        }
        if (afterRound)
            afterRound();
    }
    return 0;
}
