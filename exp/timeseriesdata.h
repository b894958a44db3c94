#ifndef MORAVEL_EXP_TIMESERIESDATA_H
#define MORAVEL_EXP_TIMESERIESDATA_H

#include <vector>

#include <wx/string.h>

// A recorded data set of the time-series experiment: `GetSetLength()` items,
// each with an input vector and a target output vector.
//
// Data file (text, "*.dat"):
//   line 1  the number of inputs, one blank, the number of outputs
//           ("3 1"; blanks before the second number are allowed, nothing after it)
//   line 2  the set length, alone on the line
//   then one line per input and then one line per output: the values of that
//           input (or target) for every item, separated by single blanks;
//           value k belongs to item k.
// Every value must be a complete, finite decimal number. Counts are limited to
// 255 inputs, 255 outputs and 65,535 items; the fitness of the experiment
// needs more than 5 items, so shorter sets are refused too.
//
// A data set is either complete or empty: a file that cannot be read to the
// end leaves the object empty, never half filled.
class TimeSeriesData
{
public:
    static const unsigned long MAX_COUNT = 255;
    static const unsigned long MAX_SET_LENGTH = 65535;
    // The smallest set length the fitness normaliser is defined for.
    static const unsigned long MIN_SET_LENGTH = 6;

    TimeSeriesData();

    // Reads `filename`. 0 on success; 1 after a status line naming the
    // problem, and the object is then empty.
    signed char LoadFromDisk(const wxString& filename);
    void Clear();
    // True when a complete data set is held.
    bool IsLoaded() const { return mSetLength > 0; }

    unsigned char GetNumInput() const { return mNumInput; }
    unsigned char GetNumOutput() const { return mNumOutput; }
    unsigned short GetSetLength() const { return mSetLength; }
    // The input vector (GetNumInput() values) and the target vector
    // (GetNumOutput() values) of `item` < GetSetLength().
    float* GetInput(unsigned short item) { return mInput[item].data(); }
    const std::vector<float>& GetInputVector(unsigned short item) const { return mInput[item]; }
    const std::vector<float>& GetTarget(unsigned short item) const { return mTarget[item]; }

private:
    unsigned char mNumInput;
    unsigned char mNumOutput;
    unsigned short mSetLength;
    // mSetLength vectors each, indexed by item.
    std::vector<std::vector<float>> mInput;
    std::vector<std::vector<float>> mTarget;
};

#endif
