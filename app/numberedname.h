#ifndef MORAVEL_NUMBEREDNAME_H
#define MORAVEL_NUMBEREDNAME_H

#include <wx/string.h>

// Numbered names for output folders: a prefix with the smallest number
// n >= 0 appended for which nothing of that name exists yet (batch runs use
// the settings file's path, "runs/a.iconf" -> "runs/a.iconf0"; runs and tests
// of the window use "data/run" and "data/test"). The search is bounded, and a
// prefix with a control character (a NUL byte cuts a path short for the
// file system, so every candidate would seem taken) is refused at once.
class NumberedName
{
public:
    // The highest number tried.
    static const unsigned long MAX_NUMBER = 99999;

    // The first free name, or empty (with `error` saying why) when the prefix
    // is refused or every number up to MAX_NUMBER is taken.
    static wxString FirstFree(const wxString& prefix, wxString& error);

    // Creates the first free directory (and the missing folders above it);
    // its path, or empty with `error` saying why (and `failed`, when given,
    // the name that could not be created). A name taken meanwhile by another
    // program is skipped: creating a directory is atomic, so two programs
    // never get the same one.
    static wxString CreateFirstFree(const wxString& prefix, wxString& error, wxString* failed = nullptr);

private:
    // True (with `error` set) for a prefix with a control character.
    static bool Refused(const wxString& prefix, wxString& error);
};

// The path `path` with ".`extension`" appended when its file name has no
// extension, as a save dialog the user typed a bare name into should give.
wxString WithDefaultExtension(const wxString& path, const wxString& extension);

#endif
