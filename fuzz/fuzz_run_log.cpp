// Run logs read back for plots (evorun.log and a generation log): a log is
// either read into generations in order or refused with a message naming
// its file, never half read.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/runlogreader.h"
#include "support/fuzzsupport.h"

namespace
{
// A directory of this process for the two logs.
const std::string& RunDirectory()
{
    static const std::string directory = [] {
        char name[] = "/tmp/moravel-fuzz-runlog-XXXXXX";
        if (!mkdtemp(name))
            fuzzsupport::Fail("no scratch directory");
        return std::string(name);
    }();
    return directory;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        fuzzsupport::Fail("scratch log not writable");
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Init();
    // A form feed splits the input into the run log and generation 0's log.
    size_t split = 0;
    while (split < size && data[split] != '\f')
        ++split;
    const std::string directory = RunDirectory();
    WriteFile(directory + "/evorun.log", data, split);
    const size_t rest = split < size ? split + 1 : size;
    WriteFile(directory + "/generation0.log", data + rest, size - rest);

    std::vector<FitnessRecord> records;
    wxString error;
    if (ReadRunLog(wxString::FromUTF8(directory.c_str()), records, error))
    {
        if (records.empty() || !error.empty())
            fuzzsupport::Fail("a log read without generations or with an error");
        for (size_t i = 1; i < records.size(); ++i)
            if (records[i].generation <= records[i - 1].generation)
                fuzzsupport::Fail("generations out of order");
    }
    else
    {
        const bool named = error.Find("evorun.log") != wxNOT_FOUND || error.Find("generation0.log") != wxNOT_FOUND;
        if (!records.empty() || !named)
            fuzzsupport::Fail("a refused log without a message naming it");
    }
    return 0;
}
