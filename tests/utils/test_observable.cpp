#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/capturestatus.h"
#include "support/tempdir.h"
#include "utils/iloggable.h"
#include "utils/logger.h"
#include "utils/observable.h"

namespace
{
// Appends its name to a shared journal on every Update and remembers the
// arguments it got. An optional action runs inside Update.
class JournalObserver : public IObserver
{
public:
    JournalObserver(std::string name, std::vector<std::string>& journal) : mName(std::move(name)), mJournal(journal) {}

    void Update(Observable* observable, void* arg) override
    {
        mJournal.push_back(mName);
        mLastObservable = observable;
        mLastArg = arg;
        if (mAction)
            mAction();
    }

    std::string mName;
    std::vector<std::string>& mJournal;
    Observable* mLastObservable = nullptr;
    void* mLastArg = reinterpret_cast<void*>(1);
    std::function<void()> mAction;
};

class ObservableTest : public ::testing::Test
{
protected:
    void Notify(void* arg = nullptr)
    {
        mObservable.SetChanged();
        mObservable.NotifyObservers(arg);
    }

    Observable mObservable;
    std::vector<std::string> mJournal;
    JournalObserver mA{"a", mJournal}, mB{"b", mJournal}, mC{"c", mJournal};
};

TEST_F(ObservableTest, NothingHappensWithoutAChange)
{
    mObservable.AddObserver(&mA);
    EXPECT_FALSE(mObservable.HasChanged());
    mObservable.NotifyObservers();
    EXPECT_TRUE(mJournal.empty());

    mObservable.SetChanged();
    mObservable.ClearChanged();
    mObservable.NotifyObservers();
    EXPECT_TRUE(mJournal.empty());

    mObservable.SetChanged();
    EXPECT_TRUE(mObservable.HasChanged());
    mObservable.NotifyObservers();
    EXPECT_EQ(std::vector<std::string>{"a"}, mJournal);
    EXPECT_FALSE(mObservable.HasChanged());
    mObservable.NotifyObservers();
    EXPECT_EQ(1u, mJournal.size());
}

TEST_F(ObservableTest, RegistrationOrderDuplicatesAndArguments)
{
    mObservable.AddObserver(&mB);
    mObservable.AddObserver(&mA);
    mObservable.AddObserver(&mB);
    EXPECT_EQ(3, mObservable.CountObservers());
    int payload = 0;
    Notify(&payload);
    EXPECT_EQ((std::vector<std::string>{"b", "a", "b"}), mJournal);
    EXPECT_EQ(&mObservable, mA.mLastObservable);
    EXPECT_EQ(&payload, mA.mLastArg);
    mObservable.SetChanged();
    mObservable.NotifyObservers();
    EXPECT_EQ(nullptr, mA.mLastArg);
}

TEST_F(ObservableTest, DeleteRemovesTheFirstOccurrenceOnly)
{
    mObservable.AddObserver(&mA);
    mObservable.AddObserver(&mB);
    mObservable.AddObserver(&mA);
    mObservable.DeleteObserver(&mA);
    mObservable.DeleteObserver(&mC);  // not registered
    EXPECT_EQ(2, mObservable.CountObservers());
    Notify();
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), mJournal);

    mObservable.DeleteObservers();
    EXPECT_EQ(0, mObservable.CountObservers());
    Notify();
    EXPECT_EQ(2u, mJournal.size());
}

TEST_F(ObservableTest, AtMost255Observers)
{
    CaptureStatus status;
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(mObservable.AddObserver(&mA));
    EXPECT_FALSE(mObservable.AddObserver(&mB));
    EXPECT_FALSE(mObservable.AddObserver(nullptr));
    EXPECT_EQ(255, mObservable.CountObservers());
    EXPECT_TRUE(status.Has("Observable - Couldn't add observer, at most 255 observers are allowed."));
    Notify();
    EXPECT_EQ(255u, mJournal.size());
    EXPECT_EQ("a", mJournal.back());
}

TEST_F(ObservableTest, ChangesDuringANotification)
{
    // "a" adds "c" and removes and destroys "d" while the notification runs:
    // "d" must not be called any more, "c" only from the next notification.
    JournalObserver* d = new JournalObserver("d", mJournal);
    mA.mAction = [&]() {
        if (mJournal.size() == 1)
        {
            mObservable.AddObserver(&mC);
            mObservable.DeleteObserver(d);
            delete d;
        }
    };
    mObservable.AddObserver(&mA);
    mObservable.AddObserver(&mB);
    mObservable.AddObserver(d);
    Notify();
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), mJournal);
    Notify();
    EXPECT_EQ((std::vector<std::string>{"a", "b", "a", "b", "c"}), mJournal);
}

TEST_F(ObservableTest, ObserverMayRemoveItself)
{
    mA.mAction = [&]() { mObservable.DeleteObserver(&mA); };
    mObservable.AddObserver(&mA);
    mObservable.AddObserver(&mB);
    Notify();
    Notify();
    EXPECT_EQ((std::vector<std::string>{"a", "b", "b"}), mJournal);
}

// Counts its records; each logger of the concurrency test writes a record
// line per notification. The count goes up before the record is written, and
// the record takes a little while: the other thread sees the count and
// removes the logger while this Log is still running, which is exactly when
// the removal has to wait.
class CountingLoggable : public ILoggable
{
public:
    void StartLog(Logger* logger) override { logger->WriteString("header\n"); }
    void Log(Logger* logger) override
    {
        ++mRecords;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        logger->WriteString("record\n");
    }
    void EndLog(Logger* logger) override { logger->WriteString("trailer\n"); }

    std::atomic<unsigned long> mRecords{0};
};

// A worker notifies in a loop while this thread keeps adding, removing and
// destroying loggers, as the GUI does with the robot and experiment logs
// during a run. Every logger must see at least one record and none after its
// removal (the sanitizer reports any call into a destroyed logger).
TEST(ObservableThreads, LoggersComeAndGoWhileAWorkerNotifies)
{
    TempDir dir;
    Observable observable;
    CountingLoggable loggable;
    std::atomic<bool> stop{false};
    std::atomic<unsigned long> notifications{0};

    std::thread worker([&]() {
        while (!stop)
        {
            observable.SetChanged();
            observable.NotifyObservers();
            ++notifications;
            std::this_thread::yield();
        }
    });

    const int loggers = 60;
    for (int k = 0; k < loggers; ++k)
    {
        std::unique_ptr<Logger> logger(new Logger(dir.File(wxString::Format("log%d.txt", k)), &loggable));
        ASSERT_TRUE(logger->Ok());
        const unsigned long before = loggable.mRecords;
        ASSERT_TRUE(observable.AddObserver(logger.get()));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (loggable.mRecords == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        observable.DeleteObserver(logger.get());
        logger.reset();
    }
    stop = true;
    worker.join();
    EXPECT_EQ(0, observable.CountObservers());

    unsigned long records = 0;
    for (int k = 0; k < loggers; ++k)
    {
        const std::string text = TempDir::Read(dir.File(wxString::Format("log%d.txt", k)));
        std::vector<std::string> lines;
        size_t from = 0, end;
        while ((end = text.find('\n', from)) != std::string::npos)
        {
            lines.push_back(text.substr(from, end - from));
            from = end + 1;
        }
        ASSERT_GE(lines.size(), 6u) << "log " << k << ":\n" << text;
        EXPECT_EQ(0u, lines[0].find("%Log started at ")) << k;
        EXPECT_EQ("header", lines[1]) << k;
        const size_t last = lines.size() - 1;
        EXPECT_EQ("", lines[last]) << k;
        EXPECT_EQ(0u, lines[last - 1].find("%Log ended at ")) << k;
        EXPECT_EQ("trailer", lines[last - 2]) << k;
        for (size_t i = 2; i < last - 2; ++i)
            ASSERT_EQ("record", lines[i]) << "log " << k << " line " << i;
        EXPECT_GE(last - 4, 1u) << "log " << k << " got no record";
        records += last - 4;
    }
    EXPECT_EQ(loggable.mRecords.load(), records);
    EXPECT_GT(notifications.load(), 0u);
}

}  // namespace
