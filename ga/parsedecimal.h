#ifndef MORAVEL_GA_PARSEDECIMAL_H
#define MORAVEL_GA_PARSEDECIMAL_H

#include <wx/string.h>

// Reads `text` as an unsigned decimal number: one or more digits 0-9 and
// nothing else (no sign, no blanks). Fails for an empty text, any other
// character, or a value above `max`; `value` is set only on success.
// Population and individual files are outside input, so the readers accept
// exactly this and nothing that strtoul would bend into a number.
bool ParseUnsignedDecimal(const wxString& text, unsigned long max, unsigned long& value);

#endif
