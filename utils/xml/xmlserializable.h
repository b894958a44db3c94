#ifndef MORAVEL_UTILS_XML_XMLSERIALIZABLE_H
#define MORAVEL_UTILS_XML_XMLSERIALIZABLE_H

#include <wx/string.h>

class XMLElement;
class XMLLoader;
class XMLSaver;

// Every object saved in a settings file implements this. Its element name is
// its XML type; settings are attributes, owned objects nest as children.
class XMLSerializable
{
public:
    virtual ~XMLSerializable() = default;
    // Reads the settings from `element` (may be null when the file lacks the
    // element: keep the current values) and loads children through `loader`.
    virtual void Load(XMLElement* element, XMLLoader* loader) = 0;
    // A new element (the caller deletes it) named GetXMLName() with one attribute per setting.
    virtual XMLElement* SaveSelf() = 0;
    // Saves the children with saver->SaveObject, in the order Load expects them.
    virtual void SaveChilds(XMLSaver* saver) = 0;
    virtual wxString GetXMLName() = 0;
    virtual void SetParentName(const wxString& name) = 0;
};

#endif
