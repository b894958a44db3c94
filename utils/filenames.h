#ifndef MORAVEL_UTILS_FILENAMES_H
#define MORAVEL_UTILS_FILENAMES_H

#include <wx/string.h>

// Checks for file names that come from outside the program (batch-file
// lines, paths stored in settings files, data-file names). The file
// functions stop reading a name at a NUL, so "x.iconf\0junk" would pass for
// the existing x.iconf; other control characters (line breaks, escapes) make
// names that nobody typed on purpose and messages that mislead. Such names
// are refused.

// The position of the first control character (U+0000 to U+001F and U+007F
// to U+009F) in `name`, or wxString::npos when there is none.
size_t FindControlCharacter(const wxString& name);

// `name` as a message can show it: control characters become "\0", "\t",
// "\n", "\r" or "\xHH".
wxString ShowControlCharacters(const wxString& name);

// How many numbered names FirstFreeNumberedName tries.
const unsigned long FREE_NAME_LIMIT = 100000;

// The first of `base` + "0", `base` + "1", ... (at most `limit` names) for
// which nothing exists (a plain file or a dangling link is in the way as
// much as a directory is). Empty when every one is taken, or when `base`
// holds a control character (the check of existence could not be trusted).
wxString FirstFreeNumberedName(const wxString& base, unsigned long limit = FREE_NAME_LIMIT);

#endif
