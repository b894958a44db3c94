#include "utils/observable.h"

#include <algorithm>

#include "utils/statusline.h"

Observable::Observable()
    : mChanged(false), mListVersion(0)
{
}

bool Observable::AddObserver(IObserver* observer)
{
    if (!observer)
        return false;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (mObservers.size() >= MAX_OBSERVERS)
    {
        StatusLine(wxString::Format("Observable - Couldn't add observer, at most %u observers are allowed.",
                                    MAX_OBSERVERS));
        return false;
    }
    mObservers.push_back(observer);
    mObserverCount = mObservers.size();
    ++mListVersion;
    return true;
}

void Observable::DeleteObserver(IObserver* observer)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    IObserverArray::iterator it = std::find(mObservers.begin(), mObservers.end(), observer);
    if (it == mObservers.end())
        return;
    mObservers.erase(it);
    mObserverCount = mObservers.size();
    ++mListVersion;
}

void Observable::DeleteObservers()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mObservers.clear();
    mObserverCount = 0;
    ++mListVersion;
}

unsigned char Observable::CountObservers()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return (unsigned char)mObservers.size();
}

void Observable::SetChanged()
{
    mChanged = true;
}

void Observable::ClearChanged()
{
    mChanged = false;
}

bool Observable::HasChanged() const
{
    return mChanged;
}

void Observable::NotifyObservers()
{
    NotifyObservers(nullptr);
}

void Observable::NotifyObservers(void* arg)
{
    // Nothing changed, or nobody to tell (the robot and the experiment in
    // every cycle of a headless run): no lock.
    if (!mChanged.load())
        return;
    if (mObserverCount.load() == 0)
    {
        mChanged = false;
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (!mChanged)
        return;

    // Work on the list as it is now; observers added meanwhile wait for the
    // next notification.
    const IObserverArray observers(mObservers);
    const unsigned long version = mListVersion;
    const unsigned char count = (unsigned char)observers.size();
    for (unsigned char i = 0; i < count; ++i)
    {
        IObserver* observer = observers[i];
        // Someone (an observer, on this thread) changed the list: skip the
        // ones that are gone, their owners may already have destroyed them.
        if (mListVersion != version && !IsRegistered(observer))
            continue;
        observer->Update(this, arg);
    }
    mChanged = false;
}

bool Observable::IsRegistered(IObserver* observer) const
{
    return std::find(mObservers.begin(), mObservers.end(), observer) != mObservers.end();
}
