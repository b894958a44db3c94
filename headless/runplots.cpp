/*
 * Keeps the SVG fitness plots of a run and its batch up to date while evolution goes on. BeginRun
 * registers with the driver, whose notices only set an atomic flag in Update; Poll and EndRun read
 * that flag and do the drawing. EndRun also adds the finished run's curve to those collected since
 * BeginBatch, so it has to come before EndBatch, which drops them. WriteBatchPlot needs none of
 * this state and rebuilds the batch picture from the logs.
 */
#include "headless/runplots.h"

#include <wx/filename.h>

#include "app/chartsvgfile.h"
#include "app/evomodel.h"
#include "app/runlogreader.h"
#include "utils/statusline.h"

wxString RunPlots::BatchPlotPath(const wxString& batchPath)
{
    wxFileName plot(batchPath);
    plot.SetFullName("batch.svg");
    return plot.GetFullPath();
}

wxString RunPlots::CurveLabel(const wxString& settingsPath, const wxString& directory,
                              const std::vector<ChartCurve>& curves)
{
    // A settings file listed twice is told apart by its run's directory.
    wxString label = wxFileName(settingsPath).GetFullName();
    // With "walk" already among the curves, a second run of it into "out/walk2" is labelled "walk
    // (walk2)".
    for (const ChartCurve& other : curves)
        if (other.label == label)
            label << " (" << wxFileName(directory).GetFullName() << ")";
    return label;
}

bool RunPlots::WriteBatchPlot(const wxString& batchPath, const std::vector<std::pair<wxString, wxString>>& runs)
{
    std::vector<ChartCurve> curves;
    for (const std::pair<wxString, wxString>& run : runs)
    {
        std::vector<FitnessRecord> records;
        wxString error;
        if (!ReadRunLog(run.second, records, error) || records.empty())
            continue;
        // The curve's number is the count of curves so far, not the line of the batch, so skipped
        // runs leave no gap in the numbering.
        curves.push_back(FitnessChart::BestCurve(CurveLabel(run.first, run.second, curves), curves.size(), records));
    }
    // With no curve to draw, no file is written and an earlier picture stays as it was; this
    // counts as success.
    if (curves.empty())
        return true;
    FitnessChart chart(RUNS_CHART_TITLE, curves);
    wxString error;
    if (WriteChartSvg(chart, BatchPlotPath(batchPath), error))
        return true;
    StatusLineErr("Couldn't write fitness plot" + error + ".", 1);
    return false;
}

void RunPlots::BeginBatch(const wxString& batchPath)
{
    mBatchPlot = BatchPlotPath(batchPath);
    mBatchCurves.clear();
}

void RunPlots::EndBatch()
{
    mBatchPlot.clear();
    mBatchCurves.clear();
}

void RunPlots::BeginRun(EvoModel* evoModel, const wxString& directory, const wxString& settingsPath)
{
    mEvoModel = evoModel;
    mRunDirectory = directory;
    mSettingsPath = settingsPath;
    mGenerationEnded = false;
    mRunHasGenerations = false;
    mLastDrawn = std::chrono::steady_clock::now();
    // Registered last, so that the resets above cannot wipe out a notice from this run.
    if (evoModel)
        evoModel->AddObserver(this);
}

void RunPlots::Update(Observable*, void*)
{
    mGenerationEnded.store(true);
}

void RunPlots::Poll()
{
    if (!mEvoModel || !mGenerationEnded.load())
        return;
    // The flag stays set on this early return, so a later Poll still draws the generation.
    if (std::chrono::steady_clock::now() - mLastDrawn < std::chrono::milliseconds(REDRAW_INTERVAL_MS))
        return;
    // Cleared before the drawing: a generation that ends meanwhile sets it again and gets its own
    // redraw.
    mGenerationEnded = false;
    mRunHasGenerations = true;
    WriteRunPlot();
}

void RunPlots::EndRun()
{
    if (!mEvoModel)
        return;
    // Until the run's first generation the driver may still hold the
    // history of the run before.
    if (mGenerationEnded.exchange(false))
        mRunHasGenerations = true;
    if (mRunHasGenerations)
    {
        WriteRunPlot();
        if (!mBatchPlot.empty())
        {
            const wxString label = CurveLabel(mSettingsPath, mRunDirectory, mBatchCurves);
            mBatchCurves.push_back(FitnessChart::BestCurve(label, mBatchCurves.size(), LoggedRecords()));
            FitnessChart chart(RUNS_CHART_TITLE, mBatchCurves);
            Write(chart, mBatchPlot);
        }
    }
    // Makes Poll and a repeated EndRun do nothing until the next BeginRun.
    mEvoModel = nullptr;
}

std::vector<FitnessRecord> RunPlots::LoggedRecords() const
{
    // Works on a copy, so the rounding to logged values leaves the driver's history alone.
    std::vector<FitnessRecord> records = mEvoModel->GetFitnessHistory().GetRecords();
    for (FitnessRecord& record : records)
    {
        record.best = AsLogged(record.best);
        record.average = AsLogged(record.average);
        record.worst = AsLogged(record.worst);
    }
    return records;
}

void RunPlots::WriteRunPlot()
{
    mLastDrawn = std::chrono::steady_clock::now();
    FitnessChart chart(RUN_CHART_TITLE, FitnessChart::RunCurves(LoggedRecords()));
    Write(chart, mRunDirectory + "/fitness.svg");
}

void RunPlots::Write(FitnessChart& chart, const wxString& path)
{
    wxString error;
    if (WriteChartSvg(chart, path, error))
    {
        // Only a success of the same plot ends its silence; a good run plot does not make a
        // failing batch plot be reported again.
        if (mFailedPath == path)
            mFailedPath.clear();
        return;
    }
    if (mFailedPath == path)
        return;
    mFailedPath = path;
    StatusLineErr("Couldn't write fitness plot" + error + ".", 1);
}
