#include "exp/timeseriesdata.h"

#include <charconv>
#include <cmath>
#include <string>

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/textfile.h>

#include "utils/filenames.h"
#include "utils/statusline.h"

namespace
{
const char* const NOT_ENOUGH_VALUES = "TimeSeriesExperiment - Couldn't load input data, not enough values available.";

// A count: one or more decimal digits and nothing else. Values beyond
// `limit` saturate at limit + 1, which is enough to refuse them.
bool ParseCount(const wxString& text, unsigned long limit, unsigned long& value)
{
    if (text.empty())
        return false;
    unsigned long result = 0;
    for (wxUniChar c : text)
    {
        if (c < '0' || c > '9')
            return false;
        if (result <= limit)
            result = result * 10 + (unsigned long)(c.GetValue() - '0');
    }
    value = result > limit ? limit + 1 : result;
    return true;
}

// One value: a complete decimal number (an optional sign, digits with an
// optional fraction and exponent) that is finite as a float.
bool ParseValue(const wxString& token, float& value)
{
    if (!token.IsAscii())
        return false;
    std::string text(token.ToAscii());
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes a minus sign but no plus sign.
    if (begin != end && *begin == '+')
    {
        ++begin;
        if (begin != end && *begin == '-')
            return false;
    }
    if (begin == end)
        return false;
    double parsed = 0.0;
    std::from_chars_result result = std::from_chars(begin, end, parsed, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    float f = (float)parsed;
    if (!std::isfinite(parsed) || !std::isfinite(f))
        return false;
    value = f;
    return true;
}

enum LineResult
{
    LINE_OK,
    LINE_TOO_FEW,  // a missing value, an empty field or a token that is no number
    LINE_TOO_MANY  // more values than the set length
};

// Splits `line` at single blanks into exactly `count` values. Blanks at the
// end of the line are ignored; two blanks in a row make an empty field.
LineResult ParseValueLine(wxString line, unsigned short count, std::vector<float>& values)
{
    while (!line.empty() && line.Last() == ' ')
        line.RemoveLast();
    values.clear();
    size_t start = 0;
    const size_t length = line.length();
    while (values.size() < count)
    {
        if (start > length)
            return LINE_TOO_FEW;
        size_t blank = line.find(' ', start);
        if (blank == wxString::npos)
            blank = length;
        float value;
        if (!ParseValue(line.substr(start, blank - start), value))
            return LINE_TOO_FEW;
        values.push_back(value);
        start = blank + 1;
    }
    return start <= length ? LINE_TOO_MANY : LINE_OK;
}

wxString CantLoad(const wxString& filename)
{
    return "TimeSeriesExperiment - Couldn't load" + QuotedPath(filename);
}
} // namespace

TimeSeriesData::TimeSeriesData() : mNumInput(0), mNumOutput(0), mSetLength(0) {}

void TimeSeriesData::Clear()
{
    mNumInput = 0;
    mNumOutput = 0;
    mSetLength = 0;
    mInput.clear();
    mTarget.clear();
}

signed char TimeSeriesData::LoadFromDisk(const wxString& filename)
{
    Clear();
    if (FindControlCharacter(filename) != wxString::npos)
    {
        // The file functions would read the name only up to a NUL.
        StatusLine("TimeSeriesExperiment - The data file name" + QuotedPath(ShowControlCharacters(filename)) +
                   " holds a control character, not loaded.");
        return 1;
    }
    wxTextFile file;
    {
        wxLogNull quiet;
        if (!wxFileExists(filename) || !file.Open(filename))
        {
            StatusLine("TimeSeriesExperiment - Couldn't open file" + QuotedPath(filename) + " for reading.");
            return 1;
        }
    }
    const size_t lineCount = file.GetLineCount();

    // Line 1: inputs, one blank, outputs.
    const wxString first = lineCount > 0 ? file.GetLine(0) : wxString();
    const int blank = first.Find(' ');
    unsigned long numInput = 0, numOutput = 0;
    if (!ParseCount(blank == wxNOT_FOUND ? first : first.Left(blank), MAX_COUNT, numInput))
    {
        StatusLine("TimeSeriesExperiment - Couldn't load, no NumInput.");
        return 1;
    }
    wxString rest = blank == wxNOT_FOUND ? wxString() : first.Mid(blank + 1);
    while (!rest.empty() && rest[0] == ' ')
        rest.Remove(0, 1);
    if (blank == wxNOT_FOUND || !ParseCount(rest, MAX_COUNT, numOutput))
    {
        StatusLine("TimeSeriesExperiment - Couldn't load, no NumOutput.");
        return 1;
    }
    if (numInput > MAX_COUNT || numOutput > MAX_COUNT)
    {
        StatusLine(wxString::Format("%s: %s inputs and %s outputs, at most %lu of each are possible.",
                                    CantLoad(filename), first.Left(blank), rest, MAX_COUNT));
        return 1;
    }

    // Line 2: the set length.
    unsigned long setLength = 0;
    const wxString second = lineCount > 1 ? file.GetLine(1) : wxString();
    if (!ParseCount(second, MAX_SET_LENGTH, setLength))
    {
        StatusLine("TimeSeriesExperiment - Couldn't load, no SetLength.");
        return 1;
    }
    if (setLength > MAX_SET_LENGTH)
    {
        StatusLine(wxString::Format("%s: a set length of %s, at most %lu items are possible.", CantLoad(filename),
                                    second, MAX_SET_LENGTH));
        return 1;
    }
    if (setLength < MIN_SET_LENGTH)
    {
        // The fitness normaliser (2L - 10) / L is zero or negative for
        // these lengths: such a set cannot be scored.
        StatusLine(wxString::Format("%s: its set length %lu is too short, the fitness needs more than %lu items.",
                                    CantLoad(filename), setLength, MIN_SET_LENGTH - 1));
        return 1;
    }

    // The value lines: every input, then every target. Storage grows only
    // with values actually read, so a large announced count in a short file
    // costs nothing.
    std::vector<std::vector<float>> inputLines, targetLines;
    std::vector<float> values;
    const size_t valueLines = numInput + numOutput;
    for (size_t j = 0; j < valueLines; ++j)
    {
        const size_t lineIndex = 2 + j;
        if (lineIndex >= lineCount)
        {
            StatusLine(NOT_ENOUGH_VALUES);
            return 1;
        }
        LineResult result = ParseValueLine(file.GetLine(lineIndex), (unsigned short)setLength, values);
        if (result == LINE_TOO_FEW)
        {
            StatusLine(NOT_ENOUGH_VALUES);
            return 1;
        }
        if (result == LINE_TOO_MANY)
        {
            StatusLine(wxString::Format("%s: line %lu holds more than the %lu values of the set length.",
                                        CantLoad(filename), (unsigned long)lineIndex + 1, setLength));
            return 1;
        }
        (j < numInput ? inputLines : targetLines).push_back(values);
    }
    // Lines beyond the announced ones mean that the counts do not describe
    // the file; empty lines at the end are harmless.
    for (size_t lineIndex = 2 + valueLines; lineIndex < lineCount; ++lineIndex)
    {
        if (!wxString(file.GetLine(lineIndex)).Trim().empty())
        {
            StatusLine(wxString::Format("%s: line %lu is one more than the %lu input and %lu target lines "
                                        "its first line announces.",
                                        CantLoad(filename), (unsigned long)lineIndex + 1, numInput, numOutput));
            return 1;
        }
    }

    // Complete: store item by item.
    mInput.assign(setLength, std::vector<float>(numInput));
    mTarget.assign(setLength, std::vector<float>(numOutput));
    for (unsigned long k = 0; k < setLength; ++k)
    {
        for (unsigned long j = 0; j < numInput; ++j)
            mInput[k][j] = inputLines[j][k];
        for (unsigned long j = 0; j < numOutput; ++j)
            mTarget[k][j] = targetLines[j][k];
    }
    mNumInput = (unsigned char)numInput;
    mNumOutput = (unsigned char)numOutput;
    mSetLength = (unsigned short)setLength;
    return 0;
}
