#include "utils/textappend.h"

#include <charconv>
#include <cstdio>

void AppendInteger(std::string& text, long long value)
{
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, end.ptr);
}

void AppendUnsigned(std::string& text, unsigned long long value)
{
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, end.ptr);
}

void AppendDecimals(std::string& text, double value, int digits)
{
    // to_chars writes what printf's "%.*f" writes, without its format
    // parsing and locale look-ups.
    char number[352];
    const std::to_chars_result end =
        std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, digits);
    if (end.ec == std::errc())
    {
        text.append(number, end.ptr);
        return;
    }
    // More digits than the buffer holds: printf's own way.
    const int length = std::snprintf(nullptr, 0, "%.*f", digits, value);
    if (length <= 0)
        return;
    std::string wide((size_t)length + 1, '\0');
    std::snprintf(&wide[0], wide.size(), "%.*f", digits, value);
    text.append(wide.data(), (size_t)length);
}
