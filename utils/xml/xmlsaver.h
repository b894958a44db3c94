#ifndef MORAVEL_UTILS_XML_XMLSAVER_H
#define MORAVEL_UTILS_XML_XMLSAVER_H

#include <wx/string.h>

class XMLSerializable;
class XMLStack;
class XMLWriter;

// Writes a settings file from a tree of objects: every object becomes an
// element whose children nest inside it, the whole file on one line.
// Usage: construct on the path, SaveObject for each top-level object, Close.
class XMLSaver
{
public:
    // Starts the file for `path`: it is written beside it and replaces an
    // existing file only when Close finds it complete. When it cannot be
    // created the saver reports it on the status line, is not Ok and writes
    // nothing.
    explicit XMLSaver(const wxString& path);
    ~XMLSaver();
    XMLSaver(const XMLSaver&) = delete;
    XMLSaver& operator=(const XMLSaver&) = delete;

    // True when the file was created and every write so far succeeded.
    bool Ok() const;
    // Leaves out the progress lines (each object's name and "done"), for
    // files the program saves by itself; failures are still reported.
    void SetQuiet(bool quiet) { mQuiet = quiet; }

    // Writes `object` with its children, indented by depth, and shows its name
    // and then "done" on the status line.
    void SaveObject(XMLSerializable* object);

    // Saves every object of `objects` (raw or smart pointers) in turn.
    template <class Range>
    void SaveObjectArray(Range& objects)
    {
        for (auto& object : objects)
            SaveObject(&*object);
    }

    // Closes the file, which is complete afterwards under its name. False
    // (with a status line, an existing file left as it was) when a write or
    // the close failed. Further saves write nothing. A saver destroyed
    // without Close closes itself.
    bool Close();

private:
    void ReportWriteFailure();

    wxString mPath;
    XMLWriter* mWriter;
    XMLStack* mStack;
    bool mOk;
    bool mQuiet = false;
};

#endif
