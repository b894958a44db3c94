#include "utils/xml/xmlreader.h"

#include <string>

#include <wx/log.h>

#include "utils/statusline.h"

namespace
{
// Tags are UTF-8 as the writer stores them; a hand-edited file in another
// encoding is read as Latin-1 rather than lost.
wxString Decode(const std::string& bytes)
{
    if (bytes.empty())
        return wxString();
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (text.empty())
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return text;
}
}

XMLReader::XMLReader(wxInputStream* stream)
    : mStream(stream), mBufferBegin(0), mBufferEnd(0), mStreamIndex(0), mAtEOF(stream == nullptr)
{
}

XMLReader::~XMLReader()
{
    delete mStream;
}

bool XMLReader::Ok() const
{
    return mStream != nullptr;
}

bool XMLReader::IsDataLeft()
{
    Fill();
    return mAtEOF && BufferEmpty();
}

void XMLReader::Fill()
{
    if (!BufferEmpty() || mAtEOF)
        return;
    mBufferBegin = 0;
    mBufferEnd = 0;
    // A read error would otherwise open the library's log box.
    wxLogNull quiet;
    mStream->Read(mBuffer, mBufferSize);
    size_t delivered = mStream->LastRead();
    mBufferEnd = (unsigned int)delivered;
    mStreamIndex += (wxFileOffset)delivered;
    wxStreamError state = mStream->GetLastError();
    if (state == wxSTREAM_READ_ERROR)
        StatusLine("XMLReader - Couldn't read further, the rest of the file is ignored.");
    // The stream reads until the block is full or its end; a stream that
    // delivers nothing without reporting its end would make the readers spin,
    // so that counts as the end too.
    if (state != wxSTREAM_NO_ERROR || delivered == 0)
        mAtEOF = true;
}

void XMLReader::IgnoreUntilChar(const char& c, bool consume)
{
    for (;;)
    {
        Fill();
        if (BufferEmpty())
            return;
        if (mBuffer[mBufferBegin] == c)
        {
            if (consume)
                ++mBufferBegin;
            return;
        }
        ++mBufferBegin;
    }
}

wxString XMLReader::ReadUntilChar(const char& c, bool include)
{
    std::string collected;
    for (;;)
    {
        Fill();
        if (BufferEmpty())
            return wxString();
        // Take the rest of the block up to `c` in one piece.
        unsigned int end = mBufferBegin;
        while (end < mBufferEnd && mBuffer[end] != c)
            ++end;
        collected.append(mBuffer + mBufferBegin, end - mBufferBegin);
        mBufferBegin = end;
        if (end < mBufferEnd)
        {
            if (include)
            {
                collected += c;
                ++mBufferBegin;
            }
            return Decode(collected);
        }
    }
}

wxString XMLReader::ReadNextTag()
{
    IgnoreUntilChar('<', false);
    return ReadUntilChar('>', true);
}
