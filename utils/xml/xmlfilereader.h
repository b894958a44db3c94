#ifndef MORAVEL_UTILS_XML_XMLFILEREADER_H
#define MORAVEL_UTILS_XML_XMLFILEREADER_H

#include <wx/string.h>

#include "utils/xml/xmlreader.h"

// An XMLReader on a file. When the file cannot be opened the reader is not
// Ok and reads as an empty file.
class XMLFileReader : public XMLReader
{
public:
    explicit XMLFileReader(const wxString& path);

private:
    static wxInputStream* Open(const wxString& path);
};

#endif
