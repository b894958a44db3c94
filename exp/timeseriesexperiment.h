#ifndef MORAVEL_EXP_TIMESERIESEXPERIMENT_H
#define MORAVEL_EXP_TIMESERIESEXPERIMENT_H

#include <mutex>
#include <vector>

#include "exp/experiment.h"
#include "exp/timeseriesdata.h"

class Dummy;

// Evolves networks on a recorded data set instead of a robot (it runs on the
// Dummy robot). Every control cycle the network gets the next item's input
// vector; its outputs, thresholded at 0.5, are compared with the targets.
// The outputs are recorded one cycle late: ProcessNNOutput stores the
// outputs computed in the previous cycle under the new item, so item k's
// target judges the output computed for item k - 1 (item 0 of an epoch
// judges whatever the network held before the epoch).
//
// Choosing a data file in Configure also sets the evolution so that one
// epoch walks once through the set: 1 epoch of set-length cycles of 1000 ms
// in simulation mode, 1000 generations.
//
// Without a complete data set (none chosen, or the file could not be read)
// the experiment cannot be evaluated: InitRobot refuses the run with code
// NO_DATA_SET and a status line naming the file.
//
// Threads: the worker evaluates; the view paints on the GUI thread. The
// current item and the recorded outputs are guarded against painting; the
// data set is replaced only on the GUI thread while no run goes on.
class TimeSeriesExperiment : public Experiment
{
public:
    static const wxString ItemDesc;
    // The number of sequences of the fitness weighting (N).
    static constexpr int NUM_SEQUENCES = 5;
    // InitRobot's code for a run without a complete data set.
    static constexpr signed char NO_DATA_SET = 2;

    TimeSeriesExperiment();
    ~TimeSeriesExperiment() override;

    // The counts of the data set (0 without one).
    unsigned char GetNumSensorNeurons() override;
    unsigned char GetNumOutputNeurons() override;
    signed char InitRobot() override;
    // Returns 0 at once; cycle 0 goes back to the end of the set, so the
    // first cycle of the epoch works on item 0.
    signed char InitEpoch(unsigned short cycle) override;
    // Hands the current item's input vector to the network. NO_DATA_SET without data.
    signed char SetNNInput() override;
    // Moves to the next item (wrapping) and records the network's current
    // outputs for it. NO_DATA_SET without data.
    signed char ProcessNNOutput() override;
    // With L the set length, N = NUM_SEQUENCES, t and y the current item's
    // targets and recorded outputs: w = (L - N) / N, c = ((w - 1) N + L) / L;
    // sum over outputs i of sqrt|[y_i > 0.5] - t_i|, the running sum being
    // multiplied by w after every output whose target is exactly 1;
    // fitness = 1 - (sum / c) / outputs. -1 without outputs or data.
    float ComputeFitness() override;
    // A file selector for the data set; cancelling keeps the current one.
    void Configure() override;
    // "NeuronInput#<inputs> Output#<outputs> Target#<outputs>".
    void LogLegenda(Logger* logger) override;
    // The current item: its inputs, then recorded output and target of each
    // output, each "%.2f ".
    void Log(Logger* logger) override;
    // One band of 130 pixels per output with the output curve (black) and
    // the target curve (green).
    void PaintExperiment(wxDC& dc, wxPoint& position, wxSize& size) override;

    // "fileName": the data file, read again on loading (without touching
    // the evolution settings). An empty name leaves no data set.
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    // Reads the data file into a fresh set (and makes it the file name).
    // Unless `xmlTag`, success also sets the evolution settings. 0 on
    // success; 1 when the file cannot be used, after its status line: the
    // experiment then holds no data set.
    signed char LoadFromDisk(const wxString& filename, bool xmlTag);
    // Writes the inputs, targets and recorded outputs of the whole set. 0, or
    // 1 with a status line when the file cannot be created.
    signed char SaveEpoch(wxString& filename);

    const wxString& GetFileName() const { return mFileName; }
    bool HasDataSet() const { return mData.IsLoaded(); }
    const TimeSeriesData& GetData() const { return mData; }
    unsigned short GetSetLength() const { return mData.GetSetLength(); }
    unsigned short GetCurIndex() const;
    // The outputs recorded for `item` < GetSetLength().
    std::vector<float> GetRecordedOutput(unsigned short item) const;

    // The plot's bookkeeping, done by every paint: appends the current
    // recorded output and target of every output to its curve, for a plot
    // `width` pixels wide; the curves start again at item 0 and when full.
    void UpdatePlot(int width);
    // The curves of `output` (empty beyond the outputs).
    std::vector<wxPoint> GetOutputPoints(unsigned char output) const;
    std::vector<wxPoint> GetTargetPoints(unsigned char output) const;

    static wxString GetStaticXMLType() { return "experiment-timeseriesexperiment"; }

private:
    bool IsReady() const;
    // Appends the points; the caller holds mMutex.
    void AppendPlotPoints(int width);
    // Sets the evolution to walk once through the set per epoch.
    void ApplyEvolutionSettings();

    TimeSeriesData mData;
    // The outputs recorded for each item (GetNumOutput() values each).
    std::vector<std::vector<float>> mOutput;
    unsigned short mCurIndex;
    Dummy* mDummy;
    wxString mFileName;
    // One curve per output.
    std::vector<std::vector<wxPoint>> mOutputPoints;
    std::vector<std::vector<wxPoint>> mTargetPoints;
    // Guards mCurIndex, mOutput and the curves between the worker and painting.
    mutable std::mutex mMutex;
};

#endif
