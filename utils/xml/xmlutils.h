#ifndef MORAVEL_UTILS_XML_XMLUTILS_H
#define MORAVEL_UTILS_XML_XMLUTILS_H

#include <wx/string.h>

class XMLSerializable;

// Text helpers of the settings-file dialect: the escape table of string values
// and the splitting of dotted names.
class XMLUtils
{
public:
    // The empty string becomes "&null;"; otherwise ampersand, blank, double
    // quote, less-than, greater-than and slash are replaced by their entities.
    static wxString ToXMLString(const wxString& text);
    // The inverse: text beginning with "&null;" is empty; otherwise the
    // entities are replaced by their characters, the ampersand last.
    static wxString FromXMLString(const wxString& text);

    // The part after the last period, the whole name when there is none.
    static wxString GetLastName(const wxString& name);
    // The last name of the object's element name; empty for a null object.
    static wxString GetLastName(XMLSerializable* object);
    // The part before the last period, empty when there is none.
    static wxString GetParentName(const wxString& name);
};

#endif
