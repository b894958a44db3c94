#ifndef MORAVEL_UTILS_ILOGGABLE_H
#define MORAVEL_UTILS_ILOGGABLE_H

class Logger;

// An object that writes records into a log file through a Logger.
class ILoggable
{
public:
    virtual ~ILoggable() = default;
    // Writes the header of a log block (called once when the log opens).
    virtual void StartLog(Logger* logger) = 0;
    // Writes one record (called once per notification after a change).
    virtual void Log(Logger* logger) = 0;
    // Writes the trailer of a log block (usually nothing).
    virtual void EndLog(Logger* logger) = 0;
};

#endif
