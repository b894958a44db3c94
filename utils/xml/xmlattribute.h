#ifndef MORAVEL_UTILS_XML_XMLATTRIBUTE_H
#define MORAVEL_UTILS_XML_XMLATTRIBUTE_H

#include <wx/dynarray.h>
#include <wx/string.h>

// One attribute of a settings element. Name and value are held as the text
// that stands in the file (escaped when constructed with encode = true).
// Settings of type bool and unsigned short are saved through the int
// constructor, so booleans appear as 0 and 1.
class XMLAttribute
{
public:
    XMLAttribute(const wxString& name, const wxString& value, bool encode);
    XMLAttribute(const wxString& name, int value);           // "%d"
    XMLAttribute(const wxString& name, long value);          // "%ld"
    XMLAttribute(const wxString& name, float value);         // "%f"
    XMLAttribute(const wxString& name, double value);        // "%g"
    XMLAttribute(const wxString& name, unsigned char value); // "%d"

    wxString GetName() const;  // unescaped
    wxString GetValue() const; // unescaped
    // The numeric getters read the stored text directly, without unescaping.
    // Integers: the longest leading decimal integer (leading white space and
    // a sign accepted), 0 when there is none; values beyond the type's range
    // saturate at its limits.
    int GetIntValue() const;
    long GetLongValue() const;
    // The longest leading decimal floating-point number, 0 when there is none.
    // Magnitudes beyond the type's range give an infinity of that sign.
    double GetDoubleValue() const;
    float GetFloatValue() const;
    // The longest leading unsigned decimal integer (leading white space and a
    // plus sign accepted), reduced to its low 8 bits; 0 when there is none.
    unsigned char GetByteValue() const;
    // True only for the exact texts "true" and "1".
    bool GetBoolValue() const;
    // name="value", as stored.
    wxString ToString() const;

private:
    wxString mName;
    wxString mValue;
};

WX_DEFINE_ARRAY_PTR(XMLAttribute*, XMLAttributeArray);

#endif
