/*
 * Sets up the process once for all inputs and moves each input through a file for the parsers that
 * take a path. Init has to come first, since it starts wxWidgets and silences its log and the
 * status lines. Scratch files are told apart by process and slot, and a failure anywhere ends in
 * an abort.
 */
#include "support/fuzzsupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>
#include <wx/init.h>
#include <wx/log.h>

#include "utils/statusline.h"

namespace
{
class DroppingSink : public IStatusSink
{
public:
    void PostStatusLine(const wxString&) override {}
    void PostStatusLineErr(const wxString&, signed char) override {}
};

const int SCRATCH_SLOTS = 4;

std::string ScratchPath(int slot)
{
    // A memory file system where there is one: saved settings are synced
    // to the disk, which would make every input wait for it.
    static const std::string directory = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    // The process id keeps fuzzers running side by side out of each other's files: slot 1 of
    // process 4242 ends in moravel-fuzz-4242-1.
    return directory + "/moravel-fuzz-" + std::to_string((long)getpid()) + "-" + std::to_string(slot);
}

void RemoveScratchFiles()
{
    for (int slot = 0; slot < SCRATCH_SLOTS; ++slot)
        unlink(ScratchPath(slot).c_str());
}
} // namespace

namespace fuzzsupport
{
void Init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Static, because the initializer's destructor shuts the library down again; it must outlive
    // this call.
    static wxInitializer initializer;
    if (!initializer.IsOk())
        Fail("couldn't initialise wxWidgets");
    // The library's own complaints about refused files are not findings.
    wxLog::EnableLogging(false);
    std::atexit(RemoveScratchFiles);
    // Static as well, so that the address handed over stays valid after Init returns.
    static DroppingSink sink;
    SetStatusSink(&sink);
}

wxString WriteScratch(const uint8_t* data, size_t size, int slot)
{
    if (slot < 0 || slot >= SCRATCH_SLOTS)
        Fail("no such scratch file");
    const std::string path = ScratchPath(slot);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        Fail("couldn't write the scratch file");
    // Opening with "wb" has already emptied the file, so nothing of a longer earlier input
    // remains. With size 0 the data pointer is not used and may be null, which leaves an empty
    // file.
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        Fail("couldn't write the scratch file");
    std::fclose(file);
    return wxString::FromUTF8(path.c_str());
}

std::string ReadFile(const wxString& path)
{
    std::string data;
    std::FILE* file = std::fopen(path.fn_str(), "rb");
    if (!file)
        return data;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        data.append(buffer, n);
    std::fclose(file);
    return data;
}

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::abort();
}
} // namespace fuzzsupport
