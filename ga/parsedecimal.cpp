/*
 * Builds the number digit by digit, refusing it before it can exceed the limit.
 */
#include "ga/parsedecimal.h"

bool ParseUnsignedDecimal(const wxString& text, unsigned long max, unsigned long& value)
{
    if (text.empty())
        return false;
    unsigned long result = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar c = *it;
        if (c < '0' || c > '9')
            return false;
        const unsigned long digit = (unsigned long)(c.GetValue() - '0');
        // With max 65535 and 6553 read so far, a 5 passes but a 6 fails.
        if (digit > max || result > (max - digit) / 10)
            return false;
        result = result * 10 + digit;
    }
    value = result;
    return true;
}
