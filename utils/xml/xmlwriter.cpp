/*
 * Sends tags as UTF-8 bytes to a stream it owns. The tag methods all end in Write, where an
 * incomplete write sets mFailed for good; from then on Ok is false, further writes are refused and
 * Close returns false even if the stream itself closes well.
 */
#include "utils/xml/xmlwriter.h"

#include <wx/log.h>

#include "utils/xml/xmlelement.h"

XMLWriter::XMLWriter(wxOutputStream* stream) : mStream(stream), mFailed(false)
{
}

XMLWriter::~XMLWriter()
{
    // The library would report a failing close with a log box of its own;
    // the saver reports failures on the status line instead.
    wxLogNull quiet;
    delete mStream;
}

bool XMLWriter::Ok() const
{
    return mStream && !mFailed;
}

bool XMLWriter::WriteOpenTag(XMLElement* element, unsigned int indent)
{
    if (!element)
        return false;
    return Write(wxString(' ', indent) + element->GetOpenTag());
}

bool XMLWriter::WriteCloseTag(XMLElement* element, unsigned int indent)
{
    if (!element)
        return false;
    return Write(wxString(' ', indent) + element->GetCloseTag());
}

bool XMLWriter::WriteOpenTag(XMLElement* element)
{
    return WriteOpenTag(element, 0);
}

bool XMLWriter::WriteCloseTag(XMLElement* element)
{
    return WriteCloseTag(element, 0);
}

bool XMLWriter::Close()
{
    if (!mStream)
        return false;
    wxLogNull quiet;
    const bool closed = mStream->Close();
    delete mStream;
    // Makes Ok false, a second Close return false and the destructor's delete do nothing.
    mStream = nullptr;
    return closed && !mFailed;
}

bool XMLWriter::Write(const wxString& text)
{
    if (!Ok())
        return false;
    wxScopedCharBuffer bytes = text.utf8_str();
    wxLogNull quiet;
    mStream->Write(bytes.data(), bytes.length());
    // Compared in bytes, not characters: an é is one character but two bytes.
    if (mStream->LastWrite() != bytes.length())
        mFailed = true;
    return !mFailed;
}
