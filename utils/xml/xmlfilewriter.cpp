/*
 * Passes an XMLWriter's text on to a ReplacingFile and allows a single Close, after which Ok and
 * Write return false, even if the commit failed.
 */
#include "utils/xml/xmlfilewriter.h"

XMLFileWriter::XMLFileWriter(const wxString& path) : XMLWriter(nullptr), mClosed(false)
{
    // Settings files are saved seldom: worth the sync.
    mFile.Open(path, ReplacingFile::SYNC);
}

bool XMLFileWriter::Ok() const
{
    return !mClosed && mFile.Ok();
}

bool XMLFileWriter::Close()
{
    if (mClosed)
        return false;
    mClosed = true;
    return mFile.IsOpen() && mFile.Commit();
}

bool XMLFileWriter::Write(const wxString& text)
{
    return Ok() && mFile.Write(text);
}
