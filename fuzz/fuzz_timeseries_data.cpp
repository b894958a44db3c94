// Time-series data files (*.dat): a set that loads has every vector at
// the size its counts promise.
#include "exp/timeseriesdata.h"
#include "support/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::Init();
    const wxString path = fuzzsupport::WriteScratch(data, size);
    TimeSeriesData set;
    if (set.LoadFromDisk(path) != 0)
        return 0;
    float sum = 0.0f;
    for (unsigned short item = 0; item < set.GetSetLength(); ++item)
    {
        if (set.GetInputVector(item).size() != set.GetNumInput() ||
            set.GetTarget(item).size() != set.GetNumOutput())
            fuzzsupport::Fail("a vector of another size than the counts");
        for (float value : set.GetInputVector(item))
            sum += value;
        for (float value : set.GetTarget(item))
            sum += value;
    }
    (void)sum;
    return 0;
}
