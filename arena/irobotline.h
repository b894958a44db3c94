#ifndef MORAVEL_ARENA_IROBOTLINE_H
#define MORAVEL_ARENA_IROBOTLINE_H

#include <string>
#include <vector>

class IRobotSession;
class LockstepGate;

// One robot's line to the workbench as the serving loop sees it: the
// descriptors to wait on, what to do when they are ready, and how replies
// go out. A pseudo-terminal and a TCP socket are lines.
class IRobotLine
{
public:
    static constexpr int MAX_DESCRIPTORS = 2;

    virtual ~IRobotLine() = default;
    // The descriptors to wait on for input (up to MAX_DESCRIPTORS, -1 for
    // none); returns how many entries it wrote.
    virtual int Descriptors(int* fds) const = 0;
    // What the wait reported for those descriptors, in their order. Input
    // goes to `session`, connections come and go there and at `gate`.
    virtual void Handle(const short* revents, IRobotSession& session, LockstepGate* gate, int robot,
                        std::vector<char>& buffer) = 0;
    // Writes replies to the peer (dropped when there is none).
    virtual void Deliver(const std::string& replies) = 0;
};

#endif
