/*
 * Turns the text logs of an evolution run into one record per generation. ReadRunLog takes average
 * and best from the main log, keeping the block being parsed apart from the last block that had
 * data, and then has ReadWorst add the worst value from each generation's own log. Both stop at
 * the first malformed line with an error that names file and line. The caller's vector is filled
 * only at the very end, so a failure leaves it empty.
 */
#include "app/runlogreader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

namespace
{
// NaN marks an unknown worst fitness. Ordered comparisons with it are false, which ReadWorst
// relies on; test for it with std::isfinite, not with ==.
const float NO_VALUE = std::numeric_limits<float>::quiet_NaN();

// A whole file as text, or false when it cannot be read.
bool ReadText(const wxString& path, wxString& text)
{
    // Silences wxWidgets' own messages: a missing generation log is normal, and ReadRunLog words
    // its own error.
    wxLogNull quiet;
    if (!wxFileName::FileExists(path))
        return false;
    wxFFile file(path, "rb");
    return file.IsOpened() && file.ReadAll(&text, wxConvUTF8);
}

// The line's fields before its "%" comment, split at blanks and tabs.
wxArrayString Fields(const wxString& line)
{
    return wxStringTokenize(line.BeforeFirst('%'), " \t\r", wxTOKEN_STRTOK);
}

bool ParseNumber(const wxString& field, float& value)
{
    const std::string text = field.ToStdString();
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "0.5x" is refused at the x. Empty text
    // needs its own test, as end would then point at the terminator and the field would pass as 0.
    if (text.empty() || *end != '\0')
        return false;
    value = (float)parsed;
    return true;
}

bool ParseGeneration(const wxString& field, unsigned short& generation)
{
    unsigned long value = 0;
    // The sign test is there because an unsigned conversion can wrap a negative number into a
    // large one. The limit protects the cast below: 65536 would become 0.
    if (!field.ToCULong(&value) || value > 65535 || field.empty() || field[0] == '+' || field[0] == '-')
        return false;
    generation = (unsigned short)value;
    return true;
}

wxString Where(const wxString& path, size_t line)
{
    return wxString::Format("%s line %u", path, (unsigned)line);
}

wxString Shown(const wxString& line)
{
    wxString shown = line;
    shown.Trim();
    if (shown.length() > 60)
        shown = shown.Left(60) + "...";
    return "\"" + shown + "\"";
}

// The lowest fitness of the individuals in a generation log; NO_VALUE when
// the file is missing. False (with `error`) for a malformed line.
bool ReadWorst(const wxString& path, float& worst, wxString& error)
{
    worst = NO_VALUE;
    wxString text;
    if (!ReadText(path, text))
        return true;
    std::map<unsigned long, float> fitnessOf;
    // Empty lines are kept as tokens so that i + 1 is the line number in the file.
    const wxArrayString lines = wxStringTokenize(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].StartsWith("%"))
            continue;
        const wxArrayString fields = Fields(lines[i]);
        if (fields.empty() || fields[0] == "numIndividual")
            continue;
        unsigned long individual = 0;
        float fitness = 0.0f;
        // The last field is the one that counts: "3 200 0.5 0.7" gives individual 3 the fitness
        // 0.7.
        if (fields.size() < 2 || !fields[0].ToCULong(&individual) || !ParseNumber(fields.back(), fitness))
        {
            error = Where(path, i + 1) + ": expected an individual's number, epoch cycles and fitnesses, got " +
                    Shown(lines[i]);
            return false;
        }
        fitnessOf[individual] = fitness;
    }
    // The negated comparison lets the first finite value replace the NaN: 0.7, 0.2, 0.5 take worst
    // from NaN to 0.7 to 0.2, where it stays. Without a finite value it remains NO_VALUE.
    for (const auto& entry : fitnessOf)
        if (std::isfinite(entry.second) && !(entry.second >= worst))
            worst = entry.second;
    return true;
}
} // namespace

float AsLogged(float value)
{
    if (!std::isfinite(value))
        return value;
    // Goes through the text form to get the value that reading the log back gives: 0.12349 becomes
    // "0.123" and then 0.123.
    return (float)std::strtod(wxString::Format("%.3f", (double)value).utf8_str(), nullptr);
}

bool ReadRunLog(const wxString& directory, std::vector<FitnessRecord>& records, wxString& error)
{
    records.clear();
    error.clear();
    const wxString path = directory + "/evorun.log";
    wxString text;
    if (!ReadText(path, text))
    {
        error = path + ": cannot be read (no run was logged there)";
        return false;
    }
    std::vector<FitnessRecord> lastLogged;
    std::vector<FitnessRecord> block;
    const wxArrayString lines = wxStringTokenize(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const wxString& line = lines[i];
        // Has to be tested before the general "%" case, which would skip the line and join two
        // runs into one block.
        if (line.StartsWith("%Log started at"))
        {
            // A block without data does not displace the one before: after generations 0 to 5, a
            // new start line with nothing below it still leaves 0 to 5 as the result. The swap
            // puts older records into block, hence the clear.
            if (!block.empty())
                lastLogged.swap(block);
            block.clear();
            continue;
        }
        if (line.StartsWith("%"))
            continue;
        const wxArrayString fields = Fields(line);
        if (fields.empty())
            continue;
        if (fields.size() == 3 && fields[0] == "Gen" && fields[1] == "Avg" && fields[2] == "Max")
            continue;
        FitnessRecord record{0, 0.0f, 0.0f, NO_VALUE};
        if (fields.size() != 3 || !ParseGeneration(fields[0], record.generation) ||
            !ParseNumber(fields[1], record.average) || !ParseNumber(fields[2], record.best))
        {
            error = Where(path, i + 1) + ": expected a generation, its average and its best fitness, got " +
                    Shown(line);
            return false;
        }
        // Only a step back is an error, such as 5 after 7; gaps are accepted.
        if (!block.empty() && record.generation < block.back().generation)
        {
            error = Where(path, i + 1) + wxString::Format(": generation %d follows generation %d",
                                                          (int)record.generation, (int)block.back().generation);
            return false;
        }
        // A generation evaluated again after a resumption replaces its line.
        if (!block.empty() && record.generation == block.back().generation)
            block.back() = record;
        else
            block.push_back(record);
    }
    if (!block.empty())
        lastLogged.swap(block);
    if (lastLogged.empty())
    {
        error = path + ": no generation was logged";
        return false;
    }
    for (FitnessRecord& record : lastLogged)
        if (!ReadWorst(directory + wxString::Format("/generation%d.log", (int)record.generation), record.worst,
                       error))
            return false;
    records.swap(lastLogged);
    return true;
}
