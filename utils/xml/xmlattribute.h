#ifndef MORAVEL_UTILS_XML_XMLATTRIBUTE_H
#define MORAVEL_UTILS_XML_XMLATTRIBUTE_H

#include <wx/dynarray.h>
#include <wx/string.h>

// One attribute of a settings element. Name and value are held as the text
// that stands in the file (escaped when constructed with encode = true).
class XMLAttribute
{
public:
    XMLAttribute(const wxString& name, const wxString& value, bool encode);
    XMLAttribute(const wxString& name, int value);           // "%d"
    XMLAttribute(const wxString& name, float value);         // "%f"
    XMLAttribute(const wxString& name, double value);        // "%g"
    XMLAttribute(const wxString& name, unsigned char value); // "%d"

    wxString GetName() const;  // unescaped
    wxString GetValue() const; // unescaped
    // The numeric getters read the stored text directly, without unescaping.
    int GetIntValue() const;
    long GetLongValue() const;
    double GetDoubleValue() const;
    float GetFloatValue() const;
    unsigned char GetByteValue() const;
    bool GetBoolValue() const;
    // name="value", as stored.
    wxString ToString() const;

private:
    wxString mName;
    wxString mValue;
};

WX_DEFINE_ARRAY_PTR(XMLAttribute*, XMLAttributeArray);

#endif
