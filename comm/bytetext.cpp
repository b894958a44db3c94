/*
 * Maps each byte to the character of the same value, so a block with embedded zeros survives the
 * round trip.
 */
#include "comm/bytetext.h"

wxString BytesToText(const char* bytes, size_t length)
{
    wxString text;
    text.reserve(length);
    // The unsigned char cast keeps byte 0xE9 at 233 where char is signed.
    for (size_t i = 0; i < length; ++i)
        text.append(1, wxUniChar((unsigned int)(unsigned char)bytes[i]));
    return text;
}

std::string TextToBytes(const wxString& text)
{
    std::string bytes;
    bytes.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        wxUniChar c = *it;
        bytes.push_back(c.GetValue() < 256 ? (char)(unsigned char)c.GetValue() : '?');
    }
    return bytes;
}
