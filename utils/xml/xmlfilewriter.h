#ifndef MORAVEL_UTILS_XML_XMLFILEWRITER_H
#define MORAVEL_UTILS_XML_XMLFILEWRITER_H

#include <wx/string.h>

#include "utils/xml/xmlwriter.h"

// An XMLWriter on a file that it creates or truncates. When the file cannot
// be created the writer is not Ok and writes nothing.
class XMLFileWriter : public XMLWriter
{
public:
    explicit XMLFileWriter(const wxString& path);

private:
    static wxOutputStream* Open(const wxString& path);
};

#endif
