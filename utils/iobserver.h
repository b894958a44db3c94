#ifndef MORAVEL_UTILS_IOBSERVER_H
#define MORAVEL_UTILS_IOBSERVER_H

class Observable;

// Something that wants to hear about changes of an Observable.
// Update runs on whichever thread notifies, with the observable's lock held:
// it must not wait for another thread that might itself be waiting to add or
// remove an observer of the same observable (e.g. must not block on the GUI).
class IObserver
{
public:
    virtual ~IObserver() = default;
    virtual void Update(Observable* observable, void* arg) = 0;
};

#endif
