/*
 * Turns down the program's questions without showing a dialog. Each override passes its texts to
 * Echo, which flattens them to one line and hands them to the writer's WriteLine, so a question
 * appears after the lines queued before it. The refusal itself is the return value: false, -1, an
 * empty string, or the button that CancelAnswer picks from the box's style.
 */
#include "headless/consoleprompt.h"

#include "headless/consolewriter.h"

namespace
{
wxString ButtonName(int answer)
{
    switch (answer)
    {
    case wxYES:
        return "Yes";
    case wxNO:
        return "No";
    case wxCANCEL:
        return "Cancel";
    // Covers wxOK and anything else CancelAnswer may return.
    default:
        return "OK";
    }
}

// Dialog texts may span lines; the echo keeps to one.
wxString OneLine(const wxString& text)
{
    wxString line = text;
    // Dropped before the line feeds are replaced, so "a\r\nb" becomes "a / b".
    line.Replace("\r", "");
    line.Replace("\n", " / ");
    return line;
}
}

void ConsolePrompt::Echo(const wxString& caption, const wxString& message, const wxString& answer)
{
    wxString line = "Question";
    // SelectDirectory has no caption, so its echo starts with plain "Question: ".
    if (!caption.empty())
        line << " [" << OneLine(caption) << "]";
    line << ": " << OneLine(message) << " -> " << answer << " (no one to answer)";
    mWriter->WriteLine(line);
}

int ConsolePrompt::MessageBox(const wxString& message, const wxString& caption, int style)
{
    const int answer = CancelAnswer(style);
    Echo(caption, message, ButtonName(answer));
    return answer;
}

bool ConsolePrompt::GetText(const wxString& message, const wxString& caption, wxString&)
{
    // The caller's value is left untouched.
    Echo(caption, message, "cancelled");
    return false;
}

long ConsolePrompt::GetNumber(const wxString& message, const wxString& prompt, const wxString& caption, long, long,
                              long)
{
    Echo(caption, prompt.empty() ? message : message + " " + prompt, "cancelled");
    return -1;
}

int ConsolePrompt::GetSingleChoice(const wxString& message, const wxString& caption, const wxArrayString&, int)
{
    Echo(caption, message, "cancelled");
    return -1;
}

wxString ConsolePrompt::SelectFile(const wxString& title, const wxString&, const wxString&, const wxString& wildcard,
                                   int)
{
    Echo(title, "choose a file (" + wildcard + ")", "cancelled");
    return wxString();
}

wxString ConsolePrompt::SelectDirectory(const wxString& message, const wxString&)
{
    Echo(wxString(), message, "cancelled");
    return wxString();
}
