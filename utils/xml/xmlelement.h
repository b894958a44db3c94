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

    // Typed readers for the Load of every settings class. Each sets `value`
    // from the attribute `name` and returns true; when the element lacks the
    // attribute it leaves `value` unchanged and returns false (the caller may
    // report it with ReportMissing). Validating the value is the caller's job.
    bool ReadInt(const wxString& name, int& value) const;
    bool ReadLong(const wxString& name, long& value) const;
    // A value outside 0...65535 cannot be held: it is reported on the status
    // line and `value` stays unchanged (result false).
    bool ReadUShort(const wxString& name, unsigned short& value) const;
    bool ReadBool(const wxString& name, bool& value) const;
    bool ReadByte(const wxString& name, unsigned char& value) const;
    bool ReadFloat(const wxString& name, float& value) const;
    bool ReadDouble(const wxString& name, double& value) const;
    // The unescaped value.
    bool ReadString(const wxString& name, wxString& value) const;

    // Status line: the attribute `name` is missing in `element` and the
    // current value is kept.
    static void ReportMissing(const XMLElement* element, const wxString& name);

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
