#ifndef MORAVEL_UTILS_XML_XMLWRITER_H
#define MORAVEL_UTILS_XML_XMLWRITER_H

#include <wx/stream.h>
#include <wx/string.h>

class XMLElement;

// Writes tags to an output stream, without any line break. Owns the stream:
// deleting the writer closes it.
class XMLWriter
{
public:
    // Takes ownership of `stream`; a null stream makes a writer that is not Ok.
    explicit XMLWriter(wxOutputStream* stream);
    virtual ~XMLWriter();
    XMLWriter(const XMLWriter&) = delete;
    XMLWriter& operator=(const XMLWriter&) = delete;

    // True while the output exists and every write so far has succeeded.
    virtual bool Ok() const;

    // `indent` blanks, then the open (close) tag of `element`. False when the
    // text could not be written completely.
    bool WriteOpenTag(XMLElement* element, unsigned int indent);
    bool WriteCloseTag(XMLElement* element, unsigned int indent);
    bool WriteOpenTag(XMLElement* element);
    bool WriteCloseTag(XMLElement* element);

    // Completes the output; true when everything written has arrived.
    // Nothing can be written afterwards.
    virtual bool Close();

    // The system's words for a failure, where the output knows them.
    virtual wxString GetErrorText() const { return wxString(); }

protected:
    virtual bool Write(const wxString& text);

    wxOutputStream* mStream;
    bool mFailed;
};

#endif
