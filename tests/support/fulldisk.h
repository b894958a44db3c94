#ifndef MORAVEL_TESTS_FULLDISK_H
#define MORAVEL_TESTS_FULLDISK_H

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "utils/filewriter.h"

// A directory on a small file system that a test fills up. Where the
// machine allows it (as root, which CI is) a tmpfs of `kilobytes` is
// mounted on a fresh directory and really runs full. Elsewhere the
// directory is an ordinary one and the file layer's full-disk seam plays
// the full disk (FileWriter::SimulateFullDiskAfter) for every file the
// process writes. Each test says which of the two it used, on its output
// and as a test property. MORAVEL_TEST_NO_MOUNT=1 forces the seam, to try
// that way on a machine that could mount.
class FullDisk
{
public:
    explicit FullDisk(unsigned int kilobytes = 200)
    {
        char pattern[] = "/tmp/moravel-fulldisk-XXXXXX";
        if (!mkdtemp(pattern))
        {
            ADD_FAILURE() << "no temporary directory: " << std::strerror(errno);
            return;
        }
        mPath = pattern;
        const char* noMount = std::getenv("MORAVEL_TEST_NO_MOUNT");
        if (!(noMount && std::string(noMount) == "1"))
        {
            const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0700";
            mMounted = ::mount("tmpfs", mPath.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        }
        const std::string method = Method();
        std::cout << "[ full disk ] " << method << " on " << mPath << std::endl;
        ::testing::Test::RecordProperty("full_disk", method);
    }
    ~FullDisk()
    {
        FileWriter::SimulateFullDiskAfter(-1);
        if (mPath.empty())
            return;
        if (mMounted && ::umount2(mPath.c_str(), MNT_DETACH) != 0)
            ADD_FAILURE() << "couldn't unmount " << mPath << ": " << std::strerror(errno);
        wxFileName::Rmdir(wxString::FromUTF8(mPath.c_str()), wxPATH_RMDIR_RECURSIVE);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool Mounted() const { return mMounted; }
    std::string Method() const
    {
        return mMounted ? "a real tmpfs that runs full" : "the file layer's write-failure injection (no mount allowed)";
    }
    wxString Path() const { return wxString::FromUTF8(mPath.c_str()); }
    wxString File(const wxString& name) const { return Path() + "/" + name; }

    // From now on only about `bytes` more bytes fit: the tmpfs is filled
    // with a filler file (its space is counted in whole pages), or the seam
    // lets that many bytes through.
    bool LeaveFree(long long bytes)
    {
        if (!mMounted)
        {
            FileWriter::SimulateFullDiskAfter(bytes);
            return true;
        }
        struct statvfs fs;
        if (::statvfs(mPath.c_str(), &fs) != 0)
            return false;
        const long long available = (long long)fs.f_bavail * (long long)fs.f_frsize;
        long long fill = available - bytes;
        if (fill <= 0)
            return true;
        const std::string filler = mPath + "/filler" + std::to_string(mFillers++);
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return false;
        static const char zeros[4096] = {};
        bool ok = true;
        while (fill > 0 && ok)
        {
            const size_t chunk = fill < (long long)sizeof zeros ? (size_t)fill : sizeof zeros;
            ok = ::write(fd, zeros, chunk) == (ssize_t)chunk;
            fill -= (long long)chunk;
        }
        ::close(fd);
        return ok;
    }

    // Whether `name` is one of the filler files LeaveFree made.
    static bool IsFiller(const std::string& name) { return name.rfind("filler", 0) == 0; }

private:
    std::string mPath;
    bool mMounted = false;
    int mFillers = 0;
};

#endif
