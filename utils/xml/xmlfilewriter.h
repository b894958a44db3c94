#ifndef MORAVEL_UTILS_XML_XMLFILEWRITER_H
#define MORAVEL_UTILS_XML_XMLFILEWRITER_H

#include <wx/string.h>

#include "utils/filewriter.h"
#include "utils/xml/xmlwriter.h"

// An XMLWriter on a file. The file is written beside its final name and
// takes the place of an existing file only when Close finds it complete;
// when it cannot be created the writer is not Ok and writes nothing.
class XMLFileWriter : public XMLWriter
{
public:
    explicit XMLFileWriter(const wxString& path);

    bool Ok() const override;
    bool Close() override;
    wxString GetErrorText() const override { return mFile.GetErrorText(); }

protected:
    bool Write(const wxString& text) override;

private:
    ReplacingFile mFile;
    bool mClosed;
};

#endif
