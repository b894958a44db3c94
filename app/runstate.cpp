/*
 * Keeps the random-number state of each generation in a sorted map and moves it to and from a
 * small text file. Save builds the whole text in memory and puts it in place through
 * ReplacingFile. Load is strict, accepting just the header and number pairs that Save writes, and
 * parses into a map of its own that replaces the member only after the last line was accepted.
 */
#include "app/runstate.h"

#include <cstdio>
#include <string>

#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

#include "utils/filewriter.h"
#include "utils/textappend.h"
#include "utils/statusline.h"

const char* const RunState::FILE_NAME = "evorun.state";

namespace
{
// Load compares the first line with this text exactly, so changing it makes existing state files
// unreadable.
const char* const HEADER = "%Moravel run state: generation, random-number state at its start";

// A decimal number of at most `max`, digits only.
bool ParseNumber(const wxString& text, unsigned long long max, unsigned long long& value)
{
    // Twenty digits are the longest an unsigned 64-bit number can have.
    if (text.empty() || text.length() > 20)
        return false;
    value = 0;
    for (wxUniChar c : text)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (unsigned long long)(c.GetValue() - '0');
        // Checked after each digit, so that value stays small enough for the next multiplication.
        // With a max of 65535, "70000" is refused at its last digit.
        if (value > max)
            return false;
    }
    return true;
}
} // namespace

bool RunState::Find(unsigned short generation, unsigned long& randomState) const
{
    const auto found = mStates.find(generation);
    if (found == mStates.end())
        return false;
    randomState = found->second;
    return true;
}

std::vector<unsigned short> RunState::GenerationsNewestFirst() const
{
    std::vector<unsigned short> generations;
    // The map is sorted by generation, so walking it backwards gives the newest first.
    for (auto entry = mStates.rbegin(); entry != mStates.rend(); ++entry)
        generations.push_back(entry->first);
    return generations;
}

wxString RunState::Save(const wxString& path, ReplacingFile::Durability durability) const
{
    ReplacingFile file;
    if (file.Open(path, durability))
    {
        // Rewritten at every generation: built in one buffer, no wxString
        // or printf formatting.
        std::string text = std::string(HEADER) + "\n";
        // Five digits, a blank, ten digits and a line end make 17 bytes, so 18 for each entry
        // avoids regrowth for 32-bit states.
        text.reserve(text.size() + 18 * mStates.size());
        for (const auto& entry : mStates)
        {
            AppendUnsigned(text, entry.first);
            text += ' ';
            AppendUnsigned(text, entry.second);
            text += '\n';
        }
        file.Write(text);
        // Success is reported only once Commit has succeeded; a failed Open ends in the same error
        // text below.
        if (file.Commit())
            return wxString();
    }
    return QuotedPath(path) + " (" + file.GetErrorText() + ")";
}

bool RunState::Load(const wxString& path, wxString& error)
{
    wxString text;
    {
        wxLogNull quiet;
        wxFFile file;
        if (!wxFileExists(path) || !file.Open(path, "rb") || !file.ReadAll(&text, wxConvUTF8))
        {
            error = "it cannot be read";
            return false;
        }
    }
    std::map<unsigned short, unsigned long> states;
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    unsigned int number = 0;
    while (lines.HasMoreTokens())
    {
        const wxString line = lines.GetNextToken();
        ++number;
        if (number == 1)
        {
            if (line != HEADER)
            {
                error = "it is not a run state file";
                return false;
            }
            continue;
        }
        // Save ends its last line with a line end, which yields one empty token here. An empty
        // line anywhere else is refused below.
        if (line.empty() && !lines.HasMoreTokens())
            break;
        unsigned long long generation = 0;
        unsigned long long state = 0;
        const int blank = line.Find(' ');
        // Splits at the first blank. As ParseNumber takes digits only, a second blank or a
        // carriage return makes the line invalid.
        if (blank == wxNOT_FOUND || !ParseNumber(line.Left(blank), 65535, generation) ||
            !ParseNumber(line.Mid(blank + 1), 0xFFFFFFFFull, state))
        {
            error = wxString::Format("line %u is not a generation and a state", number);
            return false;
        }
        // If a generation appears twice, the later line wins.
        states[(unsigned short)generation] = (unsigned long)state;
    }
    if (number == 0)
    {
        error = "it is empty";
        return false;
    }
    // A file with just the header gets here too and leaves no states.
    mStates.swap(states);
    return true;
}
