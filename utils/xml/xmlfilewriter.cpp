#include "utils/xml/xmlfilewriter.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/wfstream.h>

XMLFileWriter::XMLFileWriter(const wxString& path) : XMLWriter(Open(path))
{
}

wxOutputStream* XMLFileWriter::Open(const wxString& path)
{
    // The callers report a failure on the status line; keep the library from
    // showing its own log box for it.
    wxLogNull quiet;
    if (path.empty() || wxDirExists(path))
        return nullptr;
    wxFileOutputStream* stream = new wxFileOutputStream(path);
    if (!stream->IsOk())
    {
        delete stream;
        return nullptr;
    }
    return stream;
}
