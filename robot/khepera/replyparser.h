#ifndef MORAVEL_ROBOT_KHEPERA_REPLYPARSER_H
#define MORAVEL_ROBOT_KHEPERA_REPLYPARSER_H

#include <functional>
#include <string>

#include <wx/string.h>

// Reading the reply lines of the K-Team ASCII protocol (Khepera and Koala):
// a lower-case letter, comma-separated decimal values and "\r\n". A reply
// comes from outside the program and may be anything, so every reader here
// stays inside the text, never converts out of range and says how much it
// could read.
class ReplyParser
{
public:
    // The reply as plain ASCII; any other character becomes '?'.
    static std::string ToAscii(const wxString& reply);

    // Reads a decimal integer at `pos` the way "%d" does (leading white space,
    // an optional sign, digits). Values beyond the range of int saturate.
    // True and `pos` after the number when there was one; otherwise false
    // and `pos` unchanged.
    static bool ReadInt(const std::string& text, size_t& pos, int& value);

    // "<letter>,%d,%d": true when both numbers were read.
    static bool ReadPair(const std::string& text, char letter, int& first, int& second);
    // "<letter>,%d": true when the number was read.
    static bool ReadSingle(const std::string& text, char letter, int& value);

    // The comma-separated value list starting at `start`: while the current
    // character is ',' and fewer than `expected` values were read, reads the
    // number after the comma, hands it to `store(index, value)` and moves to
    // the next ',' of the line (the line ends at "\r", "\n" or the end of the
    // text). A comma without a number ends the list. Returns the number of
    // values read.
    static int ReadList(const std::string& text, size_t start, int expected,
                        const std::function<void(int, int)>& store);

    // A 10-bit reading as one byte: shifted right by 2 bits and limited to
    // 0 ... 255, so that a value the robot cannot send does not wrap around.
    static unsigned char TenBitToByte(int value);
    // `value` limited to the range of a signed byte.
    static signed char ToSignedByte(int value);
};

#endif
