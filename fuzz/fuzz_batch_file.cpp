// Batch files (*.ibatch): every line is checked and reported, and the
// search for the output directory of a line that names a file ends.
#include <vector>

#include "app/batchmode.h"
#include "support/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Init();
    const wxString path = fuzzsupport::WriteScratch(data, size);
    std::vector<BatchRecord> records;
    if (!BatchMode::ReadBatchFile(path, records))
        return 0;
    wxString error;
    for (const BatchRecord& record : records)
        if (record.outcome == BATCH_CANCELLED)
            (void)BatchMode::NextOutputDirectory(record.settingsPath, error);
    return 0;
}
