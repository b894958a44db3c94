#ifndef MORAVEL_TESTS_TEMPDIR_H
#define MORAVEL_TESTS_TEMPDIR_H

#include <string>

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/string.h>

// A fresh directory under the system's temporary folder, removed with its
// contents when the object goes away.
class TempDir
{
public:
    TempDir()
    {
        wxString base = wxFileName::CreateTempFileName("moravel");
        wxRemoveFile(base);
        wxMkdir(base);
        mPath = base;
    }
    ~TempDir() { wxFileName::Rmdir(mPath, wxPATH_RMDIR_RECURSIVE); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const wxString& Path() const { return mPath; }
    wxString File(const wxString& name) const { return mPath + "/" + name; }

    // Whole content of a file as bytes; empty when it cannot be read.
    static std::string Read(const wxString& path)
    {
        wxFFile f(path, "rb");
        if (!f.IsOpened())
            return std::string();
        std::string data;
        char buf[4096];
        size_t n;
        while ((n = f.Read(buf, sizeof buf)) > 0)
            data.append(buf, n);
        return data;
    }
    static bool Write(const wxString& path, const std::string& data)
    {
        wxFFile f(path, "wb");
        return f.IsOpened() && f.Write(data.data(), data.size()) == data.size();
    }

private:
    wxString mPath;
};

#endif
