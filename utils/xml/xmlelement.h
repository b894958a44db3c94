#ifndef MORAVEL_UTILS_XML_XMLELEMENT_H
#define MORAVEL_UTILS_XML_XMLELEMENT_H

#include <wx/string.h>

#include "utils/xml/xmlattribute.h"

// One element of a settings file: a name and its attributes (owned, in order).
class XMLElement
{
public:
    explicit XMLElement(const wxString& name);
    ~XMLElement();
    XMLElement(const XMLElement&) = delete;
    XMLElement& operator=(const XMLElement&) = delete;

    wxString GetName() const;
    void SetName(const wxString& name);
    void AddAttribute(XMLAttribute* attribute);
    // Index of the first attribute named exactly `name`, -1 if none.
    int GetAttributeIndex(const wxString& name) const;
    // The attribute named `name`, or null when the element lacks it.
    XMLAttribute* GetAttribute(const wxString& name) const;
    XMLAttributeArray& GetAttributesArray();

    wxString GetOpenTag() const;
    wxString GetCloseTag() const;

    // Parses "<name a=\"v\" ...>". Malformed tags are reported on the status
    // line and yield whatever element the remaining steps produce.
    static XMLElement* Parse(const wxString& tag);

private:
    wxString mName;
    XMLAttributeArray mAttributes;
};

#endif
