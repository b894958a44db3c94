#include "utils/xml/xmlfilereader.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/wfstream.h>

XMLFileReader::XMLFileReader(const wxString& path) : XMLReader(Open(path))
{
}

wxInputStream* XMLFileReader::Open(const wxString& path)
{
    // The loader reports a failure on the status line; keep the library from
    // showing its own log box for it.
    wxLogNull quiet;
    if (path.empty() || wxDirExists(path))
        return nullptr;
    wxFileInputStream* stream = new wxFileInputStream(path);
    if (!stream->IsOk())
    {
        delete stream;
        return nullptr;
    }
    return stream;
}
