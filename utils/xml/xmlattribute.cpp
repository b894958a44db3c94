#include "utils/xml/xmlattribute.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include <locale.h>

#include "utils/xml/xmlutils.h"

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The stored text as bytes; the numeric texts of a settings file are ASCII.
std::string Bytes(const wxString& text)
{
    return std::string(text.utf8_str());
}

// Longest leading decimal integer, saturated to [minimum, maximum].
long long ParseInteger(const std::string& s, long long minimum, long long maximum)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    {
        negative = s[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i)
    {
        int digit = s[i] - '0';
        if (negative)
        {
            if (value < (minimum + digit) / 10)
                return minimum;
            value = value * 10 - digit;
        }
        else
        {
            if (value > (maximum - digit) / 10)
                return maximum;
            value = value * 10 + digit;
        }
    }
    return value;
}

// Length of the longest leading decimal floating-point number of `s` from
// `start` on: an optional sign, digits with an optional fraction (at least one
// digit in all), and an optional exponent. 0 when there is none. Texts such as
// "nan", "inf" or hexadecimal numbers are not numbers of this dialect.
size_t ScanFloat(const std::string& s, size_t start)
{
    size_t i = start;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i]))
    {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.')
    {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
        {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && IsDigit(s[j]))
        {
            while (j < s.size() && IsDigit(s[j]))
                ++j;
            i = j;
        }
    }
    return i - start;
}

// strtod in the "C" locale, whatever locale the program runs in.
double StrtodC(const char* text)
{
#if defined(_WIN32)
    static _locale_t cLocale = _create_locale(LC_NUMERIC, "C");
    return _strtod_l(text, nullptr, cLocale);
#else
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
    return strtod_l(text, nullptr, cLocale);
#endif
}
}

XMLAttribute::XMLAttribute(const wxString& name, const wxString& value, bool encode)
    : mName(encode ? XMLUtils::ToXMLString(name) : name), mValue(encode ? XMLUtils::ToXMLString(value) : value)
{
}

XMLAttribute::XMLAttribute(const wxString& name, int value) : mName(name), mValue(wxString::Format("%d", value))
{
}

XMLAttribute::XMLAttribute(const wxString& name, long value) : mName(name), mValue(wxString::Format("%ld", value))
{
}

// wxString::FromCDouble formats in the "C" locale: with a precision it is
// "%f"'s fixed notation, without one it is "%g".
XMLAttribute::XMLAttribute(const wxString& name, float value)
    : mName(name), mValue(wxString::FromCDouble((double)value, 6))
{
}

XMLAttribute::XMLAttribute(const wxString& name, double value) : mName(name), mValue(wxString::FromCDouble(value))
{
}

XMLAttribute::XMLAttribute(const wxString& name, unsigned char value)
    : mName(name), mValue(wxString::Format("%d", (int)value))
{
}

wxString XMLAttribute::GetName() const
{
    return XMLUtils::FromXMLString(mName);
}

wxString XMLAttribute::GetValue() const
{
    return XMLUtils::FromXMLString(mValue);
}

int XMLAttribute::GetIntValue() const
{
    return (int)ParseInteger(Bytes(mValue), INT_MIN, INT_MAX);
}

long XMLAttribute::GetLongValue() const
{
    return (long)ParseInteger(Bytes(mValue), LONG_MIN, LONG_MAX);
}

double XMLAttribute::GetDoubleValue() const
{
    std::string s = Bytes(mValue);
    size_t start = 0;
    while (start < s.size() && IsBlank(s[start]))
        ++start;
    size_t length = ScanFloat(s, start);
    if (length == 0)
        return 0.0;
    return StrtodC(s.substr(start, length).c_str());
}

float XMLAttribute::GetFloatValue() const
{
    double value = GetDoubleValue();
    // Narrowing a double beyond float's range is undefined: give the infinity.
    if (value > (double)std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (value < -(double)std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    return (float)value;
}

unsigned char XMLAttribute::GetByteValue() const
{
    std::string s = Bytes(mValue);
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    // An unsigned number may carry a plus sign; a minus makes it no number.
    if (i < s.size() && s[i] == '+')
        ++i;
    // The low 8 bits of a decimal number are its value modulo 256, which can
    // be accumulated digit by digit without overflow.
    unsigned int low = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i)
        low = (low * 10 + (unsigned int)(s[i] - '0')) % 256;
    return (unsigned char)low;
}

bool XMLAttribute::GetBoolValue() const
{
    return mValue == "true" || mValue == "1";
}

wxString XMLAttribute::ToString() const
{
    return mName + "=\"" + mValue + "\"";
}
