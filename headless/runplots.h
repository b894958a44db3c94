#ifndef MORAVEL_RUNPLOTS_H
#define MORAVEL_RUNPLOTS_H

#include <atomic>
#include <chrono>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "app/fitnesschart.h"
#include "utils/iobserver.h"

class EvoModel;

// The figures moravel-batch leaves beside a run's files: "fitness.svg" in
// each run's output directory (best, average and worst fitness per
// generation, redrawn after a generation has ended, at most every
// REDRAW_INTERVAL_MS, and when the run ends, so a long run can be watched in
// a browser), and for a batch one picture of the
// best fitness of all its runs beside the batch log, redrawn when a run
// ends. A plot that cannot be written is reported on an error line; the run
// goes on.
//
// It observes the evolution driver, which notifies once per generation on
// its worker thread; the drawing happens on the runner's thread in Poll.
class RunPlots : public IObserver
{
public:
    RunPlots() = default;

    // A running run's plot is redrawn at most this often: a browser watching
    // it needs no more, and drawing the plot of a fast simulated run after
    // every generation took more time than its evaluations.
    static constexpr long REDRAW_INTERVAL_MS = 500;

    // The batch's plot: "batch.svg" beside the batch file and its log. Two
    // batch files in one folder share it; the batch that ran last draws it.
    static wxString BatchPlotPath(const wxString& batchPath);

    // Draws the batch's plot afresh from the run logs of `runs` (settings
    // file and output directory, in line order), as the batch draws it when
    // its runs end: for a batch whose lines ran as separate tasks. Runs
    // without a readable log are left out; false (error line) when the plot
    // cannot be written.
    static bool WriteBatchPlot(const wxString& batchPath, const std::vector<std::pair<wxString, wxString>>& runs);

    void BeginBatch(const wxString& batchPath);
    void EndBatch();

    // A run of `evoModel` (borrowed) into `directory` begins now, from the
    // settings file `settingsPath`; registers as the driver's observer (the
    // driver drops its observers when the run is cleaned up).
    void BeginRun(EvoModel* evoModel, const wxString& directory, const wxString& settingsPath);
    // Redraws the run's plot when a generation has ended since the last
    // drawing and REDRAW_INTERVAL_MS have passed since it (or since the run
    // began).
    void Poll();
    // The run has ended: its last plot, and its curve in the batch's plot.
    void EndRun();

    void Update(Observable* observable, void* arg) override;

private:
    // The legend of a run's curve among `curves`: the settings file's name,
    // with the run's directory when that name is there already.
    static wxString CurveLabel(const wxString& settingsPath, const wxString& directory,
                               const std::vector<ChartCurve>& curves);
    // The driver's history as the run log records it.
    std::vector<FitnessRecord> LoggedRecords() const;
    void WriteRunPlot();
    void Write(FitnessChart& chart, const wxString& path);

    EvoModel* mEvoModel = nullptr;
    wxString mRunDirectory;
    wxString mSettingsPath;
    std::atomic<bool> mGenerationEnded{false};
    bool mRunHasGenerations = false;
    std::chrono::steady_clock::time_point mLastDrawn;

    wxString mBatchPlot;
    std::vector<ChartCurve> mBatchCurves;
    // The plot whose last write failed: reported once until it works again.
    wxString mFailedPath;
};

#endif
