#ifndef MORAVEL_COMM_BYTETEXT_H
#define MORAVEL_COMM_BYTETEXT_H

#include <cstddef>
#include <string>

#include <wx/string.h>

// Bytes of a robot's line to text and back, one character per byte, so that
// any byte a robot sends survives (text received from a device is not
// necessarily valid UTF-8). Characters above 255 go out as '?'.
wxString BytesToText(const char* bytes, size_t length);
std::string TextToBytes(const wxString& text);

#endif
