#ifndef MORAVEL_UTILS_XML_XMLREADER_H
#define MORAVEL_UTILS_XML_XMLREADER_H

#include <wx/stream.h>
#include <wx/string.h>

// Reads the tags of a settings file from a stream in blocks of 1024 bytes;
// whatever lies between tags is skipped. Owns the stream.
class XMLReader
{
public:
    // Takes ownership of `stream`; a null stream reads as an empty one.
    explicit XMLReader(wxInputStream* stream);
    virtual ~XMLReader();
    XMLReader(const XMLReader&) = delete;
    XMLReader& operator=(const XMLReader&) = delete;

    // False when there is no stream to read from.
    bool Ok() const;

    // Despite its name: true when NO data is left, that is when the stream
    // has reached its end and the buffer is used up.
    bool IsDataLeft();

    // Skips bytes until the next byte is `c` (skipping it too when `consume`
    // is true) or no data is left.
    void IgnoreUntilChar(const char& c, bool consume);

    // The bytes up to `c`, with `c` and the position after it when `include`
    // is true, without it and the position on it otherwise. Empty when the
    // data ends before `c`.
    wxString ReadUntilChar(const char& c, bool include);

    // The next tag from "<" to ">" inclusive; empty when the data ends first.
    wxString ReadNextTag();

    static const unsigned int mBufferSize = 1024;

private:
    // Refills the buffer when it is used up.
    void Fill();
    bool BufferEmpty() const { return mBufferBegin == mBufferEnd; }

    wxInputStream* mStream;
    char mBuffer[mBufferSize];
    unsigned int mBufferBegin;
    unsigned int mBufferEnd;
    wxFileOffset mStreamIndex;
    bool mAtEOF;
};

#endif
