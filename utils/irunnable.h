#ifndef MORAVEL_UTILS_IRUNNABLE_H
#define MORAVEL_UTILS_IRUNNABLE_H

// The body of a job that runs in a worker thread.
class IRunnable
{
public:
    virtual ~IRunnable() = default;
    virtual void Run() = 0;
};

#endif
