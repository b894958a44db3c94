// What writing a file safely costs: one population file of the default
// size (60 individuals of 288 bits) saved the way runs save it (beside its
// name, synced, renamed over it), the same without the sync, and written in
// place as plain stdio does; and one genome-log-sized file (2 kB) beside its
// name without a sync, as the spiking factory writes one per individual.
//
// Usage: save_bench [directory] (default: a new folder in the working
// directory, so that the disk the runs write to is measured, not a memory
// file system). Prints the mean time per file of each way.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <unistd.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include "ga/population.h"
#include "utils/filewriter.h"
#include "utils/randomtools.h"

namespace
{
double MillisecondsPerCall(int calls, const std::function<void(int)>& call)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        call(i);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / calls;
}
} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    const bool own = argc < 2;
    const wxString directory = own ? wxGetCwd() + wxString::Format("/save_bench.%ld", (long)getpid())
                                   : wxString::FromUTF8(argv[1]);
    if (own && !wxMkdir(directory))
    {
        std::fprintf(stderr, "save_bench: couldn't create %s\n", (const char*)directory.utf8_str());
        return 1;
    }
    RandomTools::Init(1);
    Population population(60, 1, true, 288);
    const wxString path = directory + "/001.pop";
    std::string text;
    {
        population.SaveToDisk(path);
        std::FILE* file = std::fopen(path.fn_str(), "rb");
        char buffer[4096];
        size_t n;
        while (file && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        if (file)
            std::fclose(file);
    }
    const int calls = 200;

    const double synced = MillisecondsPerCall(calls, [&](int) { population.SaveToDisk(path); });
    const double unsynced = MillisecondsPerCall(calls, [&](int) {
        ReplacingFile file;
        file.Open(path, ReplacingFile::NO_SYNC);
        file.Write(text);
        file.Commit();
    });
    const double inPlace = MillisecondsPerCall(calls, [&](int) {
        std::FILE* file = std::fopen(path.fn_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    });
    const std::string genomeLog(2048, 'x');
    const double genomeLogs = MillisecondsPerCall(calls, [&](int i) {
        ReplacingFile file;
        file.Open(directory + wxString::Format("/genome_0_%d.log", i), ReplacingFile::NO_SYNC);
        file.Write(genomeLog);
        file.Commit();
    });

    std::printf("population file of %zu bytes, %d saves each, in %s\n", text.size(), calls,
                (const char*)directory.utf8_str());
    std::printf("  beside its name, synced, renamed (runs):   %8.3f ms\n", synced);
    std::printf("  beside its name, renamed, no sync:         %8.3f ms\n", unsynced);
    std::printf("  in place (plain stdio, no check):          %8.3f ms\n", inPlace);
    std::printf("genome log of 2 kB beside its name, no sync: %8.3f ms\n", genomeLogs);
    if (own)
        wxFileName::Rmdir(directory, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
