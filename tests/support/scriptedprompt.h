#ifndef MORAVEL_TESTS_SCRIPTEDPROMPT_H
#define MORAVEL_TESTS_SCRIPTEDPROMPT_H

#include <deque>
#include <mutex>

#include <gtest/gtest.h>
#include <wx/string.h>

#include "utils/prompt.h"

// Answers the program's questions from a script, in order. Each scripted
// answer names the kind of question it expects; a question that was not
// scripted, or of another kind, fails the test and gets its cancel answer.
class ScriptedPrompt : public IPrompt
{
public:
    enum Kind
    {
        MESSAGE,
        TEXT,
        NUMBER,
        CHOICE,
        FILE,
        DIRECTORY
    };

    ScriptedPrompt() { mPrevious = SetPrompt(this); }
    ~ScriptedPrompt() override
    {
        SetPrompt(mPrevious);
        std::lock_guard<std::mutex> lock(mMutex);
        EXPECT_TRUE(mScript.empty()) << mScript.size() << " scripted answers were never asked for";
    }

    // Queue answers. For MESSAGE the number is the button code; for TEXT,
    // FILE and DIRECTORY the text (an empty text means cancel); for NUMBER and
    // CHOICE the number (-1 means cancel).
    ScriptedPrompt& Answer(Kind kind, long number) { return Push(kind, number, wxString()); }
    ScriptedPrompt& Answer(Kind kind, const wxString& text) { return Push(kind, 0, text); }
    // A TEXT answer that cancels the dialog.
    ScriptedPrompt& CancelText() { return Push(TEXT, -1, wxString()); }

    // From now on, questions beyond the script get their cancel answer
    // without failing the test (for dialogs a test does not care about).
    void CancelUnscripted() { mCancelUnscripted = true; }

    // What was asked, as "kind: caption: message" lines, in order.
    std::vector<wxString> Asked() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mAsked;
    }

    int MessageBox(const wxString& message, const wxString& caption, int style) override
    {
        Step s;
        if (!Take(MESSAGE, caption, message, s))
            return CancelAnswer(style);
        return (int)s.number;
    }
    bool GetText(const wxString& message, const wxString& caption, wxString& value) override
    {
        Step s;
        if (!Take(TEXT, caption, message, s) || s.number == -1)
            return false;
        value = s.text;
        return true;
    }
    long GetNumber(const wxString& message, const wxString&, const wxString& caption, long, long min,
                   long max) override
    {
        Step s;
        if (!Take(NUMBER, caption, message, s))
            return -1;
        // A real number dialog refuses values outside its range.
        if (s.number < min || s.number > max)
            return -1;
        return s.number;
    }
    int GetSingleChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                        int) override
    {
        Step s;
        if (!Take(CHOICE, caption, message, s))
            return -1;
        EXPECT_LT(s.number, (long)choices.size()) << "choice out of range for " << caption;
        return (int)s.number;
    }
    wxString SelectFile(const wxString& title, const wxString&, const wxString&, const wxString&, int) override
    {
        Step s;
        if (!Take(FILE, title, wxString(), s))
            return wxString();
        return s.text;
    }
    wxString SelectDirectory(const wxString& message, const wxString&) override
    {
        Step s;
        if (!Take(DIRECTORY, message, wxString(), s))
            return wxString();
        return s.text;
    }

private:
    struct Step
    {
        Kind kind = MESSAGE;
        long number = 0;
        wxString text;
    };

    ScriptedPrompt& Push(Kind kind, long number, const wxString& text)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Step s;
        s.kind = kind;
        s.number = number;
        s.text = text;
        mScript.push_back(s);
        return *this;
    }

    bool Take(Kind kind, const wxString& caption, const wxString& message, Step& step)
    {
        static const char* names[] = {"message", "text", "number", "choice", "file", "directory"};
        std::lock_guard<std::mutex> lock(mMutex);
        mAsked.push_back(wxString(names[kind]) + ": " + caption + ": " + message);
        if (mScript.empty())
        {
            if (mCancelUnscripted)
                return false;
            ADD_FAILURE() << "unexpected " << names[kind] << " question: " << caption.utf8_str() << " / "
                          << message.utf8_str();
            return false;
        }
        step = mScript.front();
        mScript.pop_front();
        if (step.kind != kind)
        {
            ADD_FAILURE() << "expected a " << names[step.kind] << " question, got " << names[kind] << ": "
                          << caption.utf8_str();
            return false;
        }
        return true;
    }

    mutable std::mutex mMutex;
    std::deque<Step> mScript;
    std::vector<wxString> mAsked;
    IPrompt* mPrevious = nullptr;
    bool mCancelUnscripted = false;
};

#endif
