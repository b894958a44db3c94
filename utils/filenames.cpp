/*
 * Names are scanned one character at a time against a single definition of a control character,
 * which the search, the display form and the numbering share.
 */
#include "utils/filenames.h"

#include <wx/filename.h>

namespace
{
bool IsControl(wxUniChar c)
{
    // Both bounds are inclusive: 0x9F counts as a control character, while 0x20 and 0xA0 do not.
    const wxUint32 code = c.GetValue();
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}
} // namespace

size_t FindControlCharacter(const wxString& name)
{
    size_t position = 0;
    for (wxString::const_iterator it = name.begin(); it != name.end(); ++it, ++position)
        if (IsControl(*it))
            return position;
    return wxString::npos;
}

wxString ShowControlCharacters(const wxString& name)
{
    wxString shown;
    for (wxString::const_iterator it = name.begin(); it != name.end(); ++it)
    {
        const wxUniChar c = *it;
        if (!IsControl(c))
        {
            shown += c;
            continue;
        }
        switch (c.GetValue())
        {
        case 0:
            shown += "\\0";
            break;
        case '\t':
            shown += "\\t";
            break;
        case '\n':
            shown += "\\n";
            break;
        case '\r':
            shown += "\\r";
            break;
        default:
            // Two digits always suffice, since no control code exceeds 0x9F; 0x1B becomes \x1B.
            shown += wxString::Format("\\x%02X", (unsigned)c.GetValue());
        }
    }
    return shown;
}

wxString FirstFreeNumberedName(const wxString& base, unsigned long limit)
{
    if (FindControlCharacter(base) != wxString::npos)
        return wxString();
    // Numbers start at 0 without padding, so a limit of 3 tries the suffixes 0, 1 and 2, and a
    // limit of 0 gives the empty result.
    for (unsigned long n = 0; n < limit; ++n)
    {
        const wxString candidate = base + wxString::Format("%lu", n);
        if (!wxFileName::Exists(candidate, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW))
            return candidate;
    }
    return wxString();
}
