/*
 * Converts reply text into numbers in stages. ToAscii yields a string with one char per character;
 * the line readers cut it at the first line end, check the punctuation and leave each number to
 * ReadInt. TenBitToByte and ToSignedByte then fit the numbers into a caller's bytes.
 */
#include "robot/khepera/replyparser.h"

#include <climits>

namespace
{
// Plain comparisons depend on no locale and accept a negative char, which the standard isspace
// does not.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

size_t LineEnd(const std::string& text, size_t from)
{
    size_t end = text.find_first_of("\r\n", from);
    return end == std::string::npos ? text.size() : end;
}
} // namespace

std::string ReplyParser::ToAscii(const wxString& reply)
{
    std::string text;
    text.reserve(reply.length());
    for (wxString::const_iterator it = reply.begin(); it != reply.end(); ++it)
    {
        wxUniChar c = *it;
        // A zero character is replaced too. '?' is neither a space, a digit nor a comma, so it
        // ends a number instead of joining it.
        text += (c.GetValue() < 128 && c.GetValue() != 0) ? (char)c.GetValue() : '?';
    }
    return text;
}

bool ReplyParser::ReadInt(const std::string& text, size_t& pos, int& value)
{
    size_t p = pos;
    while (p < text.size() && IsSpace(text[p]))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
    {
        negative = text[p] == '-';
        ++p;
    }
    if (p >= text.size() || !IsDigit(text[p]))
        return false;
    long long magnitude = 0;
    for (; p < text.size() && IsDigit(text[p]); ++p)
    {
        // Once the magnitude is above 2147483648, further digits are skipped but not added, so the
        // sum cannot overflow and `pos` still ends behind the whole number: "99999999999" gives
        // INT_MAX.
        if (magnitude <= (long long)INT_MAX + 1)
            magnitude = magnitude * 10 + (text[p] - '0');
    }
    long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX)
        signedValue = INT_MAX;
    if (signedValue < INT_MIN)
        signedValue = INT_MIN;
    value = (int)signedValue;
    pos = p;
    return true;
}

bool ReplyParser::ReadPair(const std::string& reply, char letter, int& first, int& second)
{
    const std::string text = reply.substr(0, LineEnd(reply, 0));
    if (text.size() < 2 || text[0] != letter || text[1] != ',')
        return false;
    size_t pos = 2;
    int a, b;
    if (!ReadInt(text, pos, a))
        return false;
    if (pos >= text.size() || text[pos] != ',')
        return false;
    ++pos;
    if (!ReadInt(text, pos, b))
        return false;
    // Assigned only now, so a reply with just one number leaves both outputs alone.
    first = a;
    second = b;
    return true;
}

bool ReplyParser::ReadSingle(const std::string& reply, char letter, int& value)
{
    const std::string text = reply.substr(0, LineEnd(reply, 0));
    if (text.size() < 2 || text[0] != letter || text[1] != ',')
        return false;
    size_t pos = 2;
    return ReadInt(text, pos, value);
}

int ReplyParser::ReadList(const std::string& text, size_t start, int expected,
                          const std::function<void(int, int)>& store)
{
    if (start >= text.size())
        return 0;
    // Only the first line counts; a number never reaches into what follows it.
    const std::string line = text.substr(0, LineEnd(text, start));
    size_t pos = start;
    int count = 0;
    while (pos < line.size() && line[pos] == ',' && count < expected)
    {
        size_t numberPos = pos + 1;
        int value;
        if (!ReadInt(line, numberPos, value))
            break;
        store(count, value);
        ++count;
        // Searching for the comma skips anything left after the number: ",12x,7" yields 12 and 7.
        size_t next = line.find(',', pos + 1);
        pos = next == std::string::npos ? line.size() : next;
    }
    return count;
}

unsigned char ReplyParser::TenBitToByte(int value)
{
    if (value < 0)
        return 0;
    // 1023 becomes 255; 1024 would give 256 and is limited.
    int shifted = value >> 2;
    if (shifted > 255)
        return 255;
    return (unsigned char)shifted;
}

signed char ReplyParser::ToSignedByte(int value)
{
    if (value < -128)
        return -128;
    if (value > 127)
        return 127;
    return (signed char)value;
}
