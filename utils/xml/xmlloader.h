#ifndef MORAVEL_UTILS_XML_XMLLOADER_H
#define MORAVEL_UTILS_XML_XMLLOADER_H

#include <wx/string.h>

class XMLElement;
class XMLReader;
class XMLSerializable;
class XMLStack;

// Feeds the elements of a settings file back to the objects, in file order,
// holding one element ahead. Objects with children load them in their own
// Load, in the order in which they saved them.
class XMLLoader
{
public:
    // Opens `path` and reads ahead to the first element. A file that cannot be
    // opened is reported on the status line and reads as an empty file.
    explicit XMLLoader(const wxString& path);
    ~XMLLoader();
    XMLLoader(const XMLLoader&) = delete;
    XMLLoader& operator=(const XMLLoader&) = delete;

    // False when the file could not be opened.
    bool Ok() const;

    // Loads `object` from the next element when that element carries the
    // object's name and returns true. Otherwise the object is left as it is,
    // the mismatch is reported on the status line and the result is false.
    // `parent` is the object whose Load is running (null at top level).
    bool Load(XMLSerializable* parent, XMLSerializable* object);

    // Loads every object of `objects` (raw or smart pointers) in turn; true
    // when all of them were found.
    template <class Range>
    bool LoadEnumeration(XMLSerializable* parent, Range& objects)
    {
        bool all = true;
        for (auto& object : objects)
            if (!Load(parent, &*object))
                all = false;
        return all;
    }

    // The name of the look-ahead element, empty when there is none.
    wxString GetNextElementName() const;

    // The look-ahead element, pulled from the loader (the caller deletes it),
    // when its name equals `name`; null when `name` is empty, when there is
    // no element or when the names differ.
    XMLElement* GetNextElement(XMLSerializable* parent, const wxString& name);

private:
    void LookAhead();
    XMLElement* PullNextElement();

    XMLReader* mReader;
    XMLElement* mNextElement;
    XMLStack* mStack;
};

#endif
