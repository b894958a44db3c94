#include "app/numberedname.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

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
    for (wxUniChar c : prefix)
        if (c.GetValue() < 0x20 || c.GetValue() == 0x7f)
        {
            error = "the name" + QuotedPath(prefix) + " holds a control character";
            return true;
        }
    return false;
}

wxString NumberedName::FirstFree(const wxString& prefix, wxString& error)
{
    if (Refused(prefix, error))
        return wxString();
    for (unsigned long n = 0; n <= MAX_NUMBER; ++n)
    {
        const wxString candidate = Candidate(prefix, n);
        if (!Taken(candidate))
            return candidate;
    }
    error = AllTakenError(prefix);
    return wxString();
}

wxString NumberedName::CreateFirstFree(const wxString& prefix, wxString& error)
{
    if (Refused(prefix, error))
        return wxString();
    wxLogNull quiet;
    for (unsigned long n = 0; n <= MAX_NUMBER; ++n)
    {
        const wxString candidate = Candidate(prefix, n);
        if (Taken(candidate))
            continue;
        if (wxFileName::Mkdir(candidate, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
            return candidate;
        // Created by somebody else in the meantime: try the next number.
        if (Taken(candidate))
            continue;
        error = "couldn't create the folder" + QuotedPath(candidate);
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
