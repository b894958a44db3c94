#ifndef MORAVEL_TESTS_ROUNDTRIP_H
#define MORAVEL_TESTS_ROUNDTRIP_H

#include <string>

#include "support/tempdir.h"
#include "utils/xml/xmlloader.h"
#include "utils/xml/xmlsaver.h"

// The settings-file text of `object` saved alone with XMLSaver.
template <class T>
std::string SaveToText(T& object)
{
    TempDir dir;
    wxString path = dir.File("roundtrip.xml");
    {
        XMLSaver saver(path);
        saver.SaveObject(&object);
        saver.Close();
    }
    return TempDir::Read(path);
}

// Loads `object` with XMLLoader from a file holding `text`; true when the
// file's first element carried the object's name and was loaded.
template <class T>
bool LoadFromText(const std::string& text, T& object)
{
    TempDir dir;
    wxString path = dir.File("roundtrip.xml");
    if (!TempDir::Write(path, text))
        return false;
    XMLLoader loader(path);
    return loader.Load(nullptr, &object);
}

#endif
