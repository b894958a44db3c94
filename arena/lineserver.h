#ifndef MORAVEL_ARENA_LINESERVER_H
#define MORAVEL_ARENA_LINESERVER_H

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class IRobotLine;
class IRobotSession;
class LockstepGate;

// Serves every robot's line in one thread: line i plays robot robots[i]
// (robot i when `robots` is empty; obstacle robots have no line) through
// sessions[i]. In real-time mode the first session keeps the world's clock;
// in lockstep mode with a `gate` the world steps when every connected robot
// has sent its motor command. Ends when `stop` becomes true (checked at
// least every 100 ms). `afterRound`, when given, is called on this thread
// after every round of input (at least every 100 ms, also while the lines
// are quiet). Codes: 0 stopped, 3 the lines cannot be served (`error` says
// why).
signed char ServeLines(const std::vector<IRobotLine*>& lines, const std::vector<IRobotSession*>& sessions,
                       LockstepGate* gate, const std::atomic<bool>& stop, std::string& error,
                       const std::vector<int>& robots = std::vector<int>(),
                       const std::function<void()>& afterRound = nullptr);

#endif
