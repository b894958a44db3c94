#ifndef MORAVEL_UTILS_OBSERVABLE_H
#define MORAVEL_UTILS_OBSERVABLE_H

#include <atomic>
#include <mutex>
#include <vector>

#include "utils/iobserver.h"

// Registered observers in registration order; not owned.
typedef std::vector<IObserver*> IObserverArray;

// Announces changes to registered observers.
//
// The observer count is 8 bits wide: at most MAX_OBSERVERS observers can be
// registered at a time; AddObserver refuses more.
//
// Threads: a worker thread may notify while the GUI thread adds or removes
// observers. One recursive lock is held by NotifyObservers for the whole
// notification and by every operation on the list, so:
// - once DeleteObserver (or DeleteObservers) has returned, the removed
//   observer is not being called and will not be called again: its owner may
//   destroy it right away;
// - an observer's Update may itself add or remove observers on the same
//   thread. An observer added during a notification is called from the next
//   notification on. An observer removed during a notification is not called
//   by the rest of the running notification either (so it may be destroyed at
//   once); the others are called in the order the list had when the
//   notification started.
class Observable
{
public:
    static const unsigned MAX_OBSERVERS = 255;

    Observable();
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    // Appends `observer` (the same observer may be added twice and is then
    // notified twice). Returns false, changing nothing, for a null observer or
    // when MAX_OBSERVERS are already registered (with a status line).
    bool AddObserver(IObserver* observer);
    // Removes the first occurrence; an unregistered observer changes nothing.
    void DeleteObserver(IObserver* observer);
    // Removes all observers without destroying them.
    void DeleteObservers();
    unsigned char CountObservers();

    void SetChanged();
    void ClearChanged();
    bool HasChanged() const;

    // If the changed flag is set: calls Update(this, arg) on every registered
    // observer in registration order, then clears the flag. Otherwise nothing.
    void NotifyObservers();
    void NotifyObservers(void* arg);

private:
    bool IsRegistered(IObserver* observer) const;

    std::atomic<bool> mChanged;
    IObserverArray mObservers;
    // mObservers.size(), written under mMutex: a notification without
    // observers (a robot's or an experiment's in every cycle) takes no lock.
    std::atomic<size_t> mObserverCount{0};
    std::recursive_mutex mMutex;
    // Counts changes of mObservers, so that a notification can tell whether
    // its own observers changed the list while it ran.
    unsigned long mListVersion;
};

#endif
