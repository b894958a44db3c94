/*
 * Carries questions from any thread to the installed prompt and falls back to a cancel answer when
 * one cannot be asked. The public functions wrap their arguments in a lambda for Ask, which either
 * calls the prompt directly or hands a task to the dispatcher and blocks the worker until the
 * question is answered or cancelled. One mutex guards the shared state; it is released while a
 * dialog is open, so a PromptCancelScope can still end the wait.
 */
#include "utils/prompt.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

#include <wx/thread.h>

#include "utils/filewriter.h"

int IPrompt::CancelAnswer(int style)
{
    // Cancel is tested first, so a Yes/No box that also has a Cancel button gives wxCANCEL.
    if (style & wxCANCEL)
        return wxCANCEL;
    if (style & wxYES_NO)
        return wxNO;
    return wxOK;
}

namespace
{

// One question of a worker thread waiting for the GUI thread.
struct PendingQuestion
{
    // Guarded by the state's mutex. Once true, the answer is final and the worker may read it.
    bool done = false;
};

struct PromptState
{
    std::mutex mutex;
    std::condition_variable answered;
    IPrompt* prompt = nullptr;
    PromptDispatcher dispatcher;
    int cancelScopes = 0;
    std::set<std::shared_ptr<PendingQuestion>> pending;
};

PromptState& State()
{
    static PromptState state;
    return state;
}

// Asks `ask(prompt)` on the GUI thread and returns its answer; returns
// `cancelAnswer` when no prompt is installed or the GUI thread is waiting for
// workers to end.
template <class T>
T Ask(std::function<T(IPrompt&)> ask, T cancelAnswer)
{
    // The answer may be to end the program: the lines this thread has
    // collected for its logs are written first.
    FileWriter::FlushBufferedFiles();
    PromptState& s = State();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.prompt)
        return cancelAnswer;

    // The GUI thread must ask directly: waiting for a queued task would block the very thread that
    // has to run it.
    if (!s.dispatcher || wxThread::IsMain())
    {
        IPrompt* prompt = s.prompt;
        // The mutex is not recursive, so a dialog that leads to another question or to SetPrompt
        // would deadlock if it were still held.
        lock.unlock();
        return ask(*prompt);
    }

    // Tested after the direct case, so the GUI thread can still ask questions of its own while a
    // scope exists.
    if (s.cancelScopes > 0)
        return cancelAnswer;

    // Shared ownership, because a cancelled question lets Ask return while its task is still
    // queued.
    auto question = std::make_shared<PendingQuestion>();
    auto answer = std::make_shared<T>(cancelAnswer);
    s.pending.insert(question);
    PromptDispatcher dispatch = s.dispatcher;
    // Unlocked before dispatching, since the task takes the same mutex and a dispatcher might run
    // it at once.
    lock.unlock();

    dispatch([question, answer, ask]() {
        PromptState& st = State();
        IPrompt* prompt = nullptr;
        {
            std::lock_guard<std::mutex> guard(st.mutex);
            // Checked again because a scope may have opened, or the prompt been removed, since the
            // task was queued.
            if (question->done || st.cancelScopes > 0 || !st.prompt)
            {
                question->done = true;
                st.pending.erase(question);
                st.answered.notify_all();
                return;
            }
            prompt = st.prompt;
        }
        T result = ask(*prompt);
        std::lock_guard<std::mutex> guard(st.mutex);
        // A scope created while the dialog was open has already released the worker with the
        // cancel answer, so the late result is dropped.
        if (!question->done)
            *answer = result;
        question->done = true;
        st.pending.erase(question);
        st.answered.notify_all();
    });

    lock.lock();
    // The condition is shared by all questions, so a wake-up may concern another one. Testing done
    // also covers an answer given before the wait began.
    s.answered.wait(lock, [&] { return question->done; });
    return *answer;
}

} // namespace

IPrompt* SetPrompt(IPrompt* prompt)
{
    PromptState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    IPrompt* previous = s.prompt;
    s.prompt = prompt;
    return previous;
}

void SetPromptDispatcher(PromptDispatcher dispatcher)
{
    PromptState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.dispatcher = std::move(dispatcher);
}

PromptCancelScope::PromptCancelScope()
{
    PromptState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A count rather than a flag, so that leaving an inner scope does not end the outer one.
    ++s.cancelScopes;
    // Questions already waiting keep their cancel answer; the GUI task that
    // would have shown them finds them done and shows nothing.
    for (const auto& question : s.pending)
        question->done = true;
    s.pending.clear();
    s.answered.notify_all();
}

PromptCancelScope::~PromptCancelScope()
{
    PromptState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    --s.cancelScopes;
}

int iMessageBox(const wxString& message, const wxString& caption, int style)
{
    // The lambda copies its arguments, because the task can outlive this call when the question is
    // cancelled.
    return Ask<int>([=](IPrompt& p) { return p.MessageBox(message, caption, style); },
                    IPrompt::CancelAnswer(style));
}

bool iGetTextFromUser(const wxString& message, const wxString& caption, wxString& value)
{
    struct Reply
    {
        bool ok = false;
        wxString text;
    };
    // The task edits its own copy and never the caller's variable, which may be gone by the time a
    // cancelled question's task runs.
    const wxString preset = value;
    Reply reply = Ask<Reply>(
        [=](IPrompt& p) {
            Reply r;
            r.text = preset;
            r.ok = p.GetText(message, caption, r.text);
            return r;
        },
        Reply());
    if (reply.ok)
        value = reply.text;
    return reply.ok;
}

bool iGetFloatFromUser(const wxString& message, const wxString& caption, float& value)
{
    wxString text = wxString::Format("%f", value);
    if (!iGetTextFromUser(message, caption, text))
        return false;
    text.Trim(true).Trim(false);
    double number = 0;
    // The whole text must be a number: " 2.5 " passes after trimming, while "2.5x" is refused and
    // leaves value as it was.
    if (text.empty() || !text.ToCDouble(&number))
        return false;
    value = (float)number;
    return true;
}

long iGetNumberFromUser(const wxString& message, const wxString& prompt, const wxString& caption,
                        long value, long min, long max)
{
    return Ask<long>([=](IPrompt& p) { return p.GetNumber(message, prompt, caption, value, min, max); }, -1L);
}

int iGetSingleChoiceIndex(const wxString& message, const wxString& caption, const wxArrayString& choices,
                          int initial)
{
    return Ask<int>([=](IPrompt& p) { return p.GetSingleChoice(message, caption, choices, initial); }, -1);
}

wxString iFileSelector(const wxString& title, const wxString& defaultDir, const wxString& defaultFile,
                       const wxString& wildcard, int flags)
{
    return Ask<wxString>(
        [=](IPrompt& p) { return p.SelectFile(title, defaultDir, defaultFile, wildcard, flags); }, wxString());
}

wxString iDirSelector(const wxString& message, const wxString& defaultPath)
{
    return Ask<wxString>([=](IPrompt& p) { return p.SelectDirectory(message, defaultPath); }, wxString());
}
