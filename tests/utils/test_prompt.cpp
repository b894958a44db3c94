/*
 * Checks how questions asked through functions such as iMessageBox get their answers. A question
 * from a worker goes as a task to the dispatcher, here MainThreadQueue, and the worker waits until
 * the main thread runs that task and the prompt answers. While a PromptCancelScope is open,
 * workers get the cancel answer instead, so the main thread can join them without a deadlock. The
 * queue has to outlive the workers, because the dispatcher holds its address.
 */
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <wx/thread.h>

#include "support/scriptedprompt.h"
#include "utils/prompt.h"

namespace
{

// Plays the GUI thread's event queue: the dispatcher queues tasks, the test's
// main thread runs them when it pumps.
class MainThreadQueue
{
public:
    MainThreadQueue()
    {
        SetPromptDispatcher([this](std::function<void()> task) {
            // Workers call the dispatcher while the main thread may be taking tasks out, so both
            // sides lock.
            std::lock_guard<std::mutex> lock(mMutex);
            mTasks.push_back(std::move(task));
        });
    }
    // An empty dispatcher replaces the lambda before the mutex and the deque it uses are
    // destroyed.
    ~MainThreadQueue() { SetPromptDispatcher(PromptDispatcher()); }

    // Runs queued tasks until `done` is true (or about five seconds pass).
    bool PumpUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 5000 && !done(); ++i)
        {
            RunPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more because the last pass may have run the task that completes the
        // condition.
        return done();
    }
    void RunPending()
    {
        // The tasks are swapped out under the lock and run outside it. A task that queues another
        // one, or wakes a worker that does, would otherwise block on a mutex that is already held.
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            tasks.swap(mTasks);
        }
        for (auto& t : tasks)
            t();
    }
    size_t Queued()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mTasks.size();
    }

private:
    std::mutex mMutex;
    std::deque<std::function<void()>> mTasks;
};

// Records on which thread it was asked.
class ThreadRecordingPrompt : public ScriptedPrompt
{
public:
    int MessageBox(const wxString& message, const wxString& caption, int style) override
    {
        askedOnMain = wxThread::IsMain();
        return ScriptedPrompt::MessageBox(message, caption, style);
    }
    std::atomic<bool> askedOnMain{false};
};

} // namespace

TEST(PromptTest, CancelAnswerFollowsTheButtons)
{
    // Cancel wins if the style has it, then No, then OK; the icon bits make no difference. So
    // Yes/No gives wxNO, and Yes/No with Cancel gives wxCANCEL.
    struct Case
    {
        int style;
        int answer;
    } cases[] = {
        {wxOK, wxOK},
        {wxOK | wxICON_INFORMATION, wxOK},
        {wxYES_NO, wxNO},
        {wxYES_NO | wxCANCEL, wxCANCEL},
        {wxOK | wxCANCEL, wxCANCEL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, IPrompt::CancelAnswer(c.style)) << "style " << c.style;
}

TEST(PromptTest, WithoutPromptEveryQuestionGetsItsCancelAnswer)
{
    // The former prompt is kept and put back at the end, as the setting is shared by all tests in
    // the process.
    IPrompt* previous = SetPrompt(nullptr);
    float f = 2.5f;
    wxString text = "keep";
    EXPECT_EQ(wxNO, iMessageBox("Retry?", "Question", wxYES_NO));
    EXPECT_FALSE(iGetFloatFromUser("Value", "Caption", f));
    // A cancelled entry must leave the caller's variable as it was; the same holds for the text
    // below.
    EXPECT_EQ(2.5f, f);
    EXPECT_FALSE(iGetTextFromUser("Text", "Caption", text));
    EXPECT_EQ("keep", text);
    // -1 lies outside the allowed range of 1 to 10, so it cannot be mistaken for an entered
    // number.
    EXPECT_EQ(-1, iGetNumberFromUser("n", "p", "c", 5, 1, 10));
    EXPECT_EQ(-1, iGetSingleChoiceIndex("m", "c", wxArrayString()));
    EXPECT_TRUE(iFileSelector("t", "", "", "*.pop", PROMPT_FILE_OPEN).empty());
    EXPECT_TRUE(iDirSelector("d", "").empty());
    SetPrompt(previous);
}

TEST(PromptTest, FloatEntryAcceptsOnlyNumbers)
{
    // Rejected entries expect 7, the value set before the call. Blanks around a number are
    // accepted, but "12abc" must not pass as 12.
    struct Case
    {
        const char* answer; // nullptr: the dialog is cancelled
        bool ok;
        float value;
    } cases[] = {
        {"0.25", true, 0.25f},
        {" 3 ", true, 3.0f},
        {"-1.5", true, -1.5f},
        {"abc", false, 7.0f},
        {"", false, 7.0f},
        {"12abc", false, 7.0f},
        {nullptr, false, 7.0f},
    };
    for (const Case& c : cases)
    {
        ScriptedPrompt prompt;
        if (c.answer)
            prompt.Answer(ScriptedPrompt::TEXT, wxString(c.answer));
        else
            prompt.CancelText();
        float value = 7.0f;
        EXPECT_EQ(c.ok, iGetFloatFromUser("Enter", "Caption", value)) << (c.answer ? c.answer : "(cancel)");
        EXPECT_FLOAT_EQ(c.value, value) << (c.answer ? c.answer : "(cancel)");
    }
}

TEST(PromptTest, FloatEntryIsPresetWithTheCurrentValue)
{
    // Keeps the text the entry field would start with, then cancels by returning false.
    struct PresetPrompt : ScriptedPrompt
    {
        bool GetText(const wxString&, const wxString&, wxString& value) override
        {
            preset = value;
            return false;
        }
        wxString preset;
    } prompt;
    float value = 0.5f;
    iGetFloatFromUser("Enter", "Caption", value);
    // The float is formatted with six decimals, so 0.5 becomes "0.500000".
    EXPECT_EQ("0.500000", prompt.preset);
}

TEST(PromptTest, WorkerQuestionIsAnsweredOnTheMainThread)
{
    MainThreadQueue queue;
    ThreadRecordingPrompt prompt;
    prompt.Answer(ScriptedPrompt::MESSAGE, wxYES);

    std::atomic<int> answer{0};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        answer = iMessageBox("Connect again?", "Robot", wxYES_NO);
        finished = true;
    });
    // The main thread has to pump before it joins: the worker waits for an answer that comes from
    // the queued task.
    EXPECT_TRUE(queue.PumpUntil([&] { return finished.load(); }));
    worker.join();
    EXPECT_EQ(wxYES, answer.load());
    EXPECT_TRUE(prompt.askedOnMain.load());
}

TEST(PromptTest, WorkerGetsCancelWhenTheMainThreadWaitsForIt)
{
    MainThreadQueue queue;
    ScriptedPrompt prompt; // no answers: showing the question would fail the test

    std::atomic<int> answer{0};
    std::atomic<bool> asking{false};
    std::thread worker([&] {
        asking = true;
        answer = iMessageBox("Connect again?", "Robot", wxYES_NO);
    });
    // The worker's question is queued for the main thread, which instead
    // starts waiting for the worker to end (as Stop does).
    while (!asking || queue.Queued() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        PromptCancelScope waiting;
        worker.join(); // would never return if the worker still waited
    }
    // The question offers Yes and No without Cancel, so its cancel answer is wxNO.
    EXPECT_EQ(wxNO, answer.load());
    // The queued task now finds its question answered and shows nothing.
    queue.RunPending();
    // Running the leftover task must be harmless although its worker has ended.
    EXPECT_TRUE(prompt.Asked().empty());
}

TEST(PromptTest, QuestionsAskedDuringTheWaitAreCancelledAtOnce)
{
    MainThreadQueue queue;
    ScriptedPrompt prompt;
    // Opened before the worker starts, so its questions are answered without being queued and the
    // plain join below returns with no pumping.
    PromptCancelScope waiting;

    long number = 0;
    wxString path = "unchanged";
    std::thread worker([&] {
        number = iGetNumberFromUser("n", "p", "c", 5, 1, 10);
        path = iFileSelector("Load population...", "", "", "*.pop", PROMPT_FILE_OPEN);
    });
    worker.join();
    EXPECT_EQ(-1, number);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(0u, queue.Queued());
}

TEST(PromptTest, ScopesNestAndEndCancelling)
{
    MainThreadQueue queue;
    ThreadRecordingPrompt prompt;
    prompt.Answer(ScriptedPrompt::MESSAGE, wxOK);
    {
        PromptCancelScope outer;
        {
            // Ending the inner scope must not end the cancelling while the outer one is open.
            PromptCancelScope inner;
        }
        int a = 0;
        // The prepared answer is wxOK, so wxCANCEL proves that the prompt was not asked; that
        // answer is still there for the question after the scopes.
        std::thread t([&] { a = iMessageBox("x", "still waiting", wxOK | wxCANCEL); });
        t.join();
        EXPECT_EQ(wxCANCEL, a);
    }
    std::atomic<bool> finished{false};
    std::atomic<int> answer{0};
    std::thread t([&] {
        answer = iMessageBox("x", "after the wait", wxOK | wxCANCEL);
        finished = true;
    });
    EXPECT_TRUE(queue.PumpUntil([&] { return finished.load(); }));
    t.join();
    EXPECT_EQ(wxOK, answer.load());
}
