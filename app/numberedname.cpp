#include "app/numberedname.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "utils/filenames.h"
#include "utils/statusline.h"

namespace
{
bool Taken(const wxString& path)
{
    // A plain file of the name is in the way just as a directory is.
    return wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW);
}

wxString Candidate(const wxString& prefix, unsigned long n)
{
    return prefix + wxString::Format("%lu", n);
}

wxString AllTakenError(const wxString& prefix)
{
    return "every name from" + QuotedPath(Candidate(prefix, 0)) + " to" +
           QuotedPath(Candidate(prefix, NumberedName::MAX_NUMBER)) + " is taken: move earlier results elsewhere";
}
} // namespace

bool NumberedName::Refused(const wxString& prefix, wxString& error)
{
    if (FindControlCharacter(prefix) == wxString::npos)
        return false;
    error = "the name" + QuotedPath(ShowControlCharacters(prefix)) + " holds a control character";
    return true;
}

wxString NumberedName::FirstFree(const wxString& prefix, wxString& error)
{
    if (Refused(prefix, error))
        return wxString();
    const wxString name = FirstFreeNumberedName(prefix, MAX_NUMBER + 1);
    if (name.empty())
        error = AllTakenError(prefix);
    return name;
}

wxString NumberedName::CreateFirstFree(const wxString& prefix, wxString& error, wxString* failed)
{
    if (Refused(prefix, error))
        return wxString();
    wxLogNull quiet;
    // The folders above are made first; the numbered one itself by a plain
    // mkdir, which fails when the name exists. (Making it with the folders
    // above would count a directory made by another program meanwhile as
    // made, and two programs would share it.)
    const wxString parent = wxFileName(prefix).GetPath();
    if (!parent.empty() && !wxDirExists(parent) && !wxFileName::Mkdir(parent, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) &&
        !wxDirExists(parent))
    {
        error = "couldn't create the folder" + QuotedPath(Candidate(prefix, 0));
        if (failed)
            *failed = Candidate(prefix, 0);
        return wxString();
    }
    for (unsigned long n = 0; n <= MAX_NUMBER; ++n)
    {
        const wxString candidate = Candidate(prefix, n);
        if (Taken(candidate))
            continue;
        if (wxMkdir(candidate, wxS_DIR_DEFAULT))
            return candidate;
        // Created by somebody else in the meantime: try the next number.
        if (Taken(candidate))
            continue;
        error = "couldn't create the folder" + QuotedPath(candidate);
        if (failed)
            *failed = candidate;
        return wxString();
    }
    error = AllTakenError(prefix);
    return wxString();
}

wxString WithDefaultExtension(const wxString& path, const wxString& extension)
{
    if (path.empty() || extension.empty())
        return path;
    const wxFileName name(path);
    if (name.HasExt() || name.GetFullName().empty())
        return path;
    return path + "." + extension;
}
