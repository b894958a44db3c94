/*
 * Runs a network through a recorded data set, scores it item by item, and draws and saves what it
 * produced. A control cycle calls ProcessNNOutput first, which advances mCurIndex and records the
 * network's outputs under it, then SetNNInput, which feeds the item at that same index;
 * ComputeFitness, Log and the plot all read that index too. InitEpoch puts the index on the last
 * item so that the first advance wraps to item 0. LoadFromDisk swaps the data, the recorded
 * outputs, the index and the curves together, because the other methods rely on their sizes
 * matching. A failed load leaves no data, and IsReady then turns the evaluating methods away.
 */
#include "exp/timeseriesexperiment.h"

#include <cmath>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include "exp/ievolutionsettings.h"
#include "nn/neuralnetwork.h"
#include "nn/spiking/spikingnn.h"
#include "robot/dummy.h"
#include "utils/filewriter.h"
#include "utils/logger.h"
#include "utils/prompt.h"
#include "utils/statusline.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

const wxString TimeSeriesExperiment::ItemDesc = "Time Series Analysis";

namespace
{
// Plot geometry: one band per output.
const int BAND_HEIGHT = 130;
const int FRAME_TOP = 90;
const int FRAME_HEIGHT = 121;
// Measured downwards from the top of the frame: value 0 lies at 115 and value 1 at 115 - 110 = 5,
// so curves between 0 and 1 stay inside the 121 pixels of the frame.
const int CURVE_BASE = 115;
const int CURVE_SCALE = 110;

// The curve's height for `value`; far-off values are held at a distance that
// still fits an int (NaN counts as 0).
int CurveY(float value)
{
    // The sign is dropped, so -0.5 and 0.5 are both drawn at 115 - 55 = 60.
    double magnitude = std::fabs((double)value);
    // Written as a negated comparison because every comparison with NaN is false: NaN enters the
    // branch along with infinity and values beyond 1000. Converting any of those to int unchecked
    // could be undefined.
    if (!(magnitude <= 1000.0))
        magnitude = std::isnan(value) ? 0.0 : 1000.0;
    return CURVE_BASE - (int)(magnitude * CURVE_SCALE);
}
} // namespace

TimeSeriesExperiment::TimeSeriesExperiment() : mCurIndex(0), mDummy(nullptr)
{
    // Spiking networks drive their bias receptor at the full rate from now
    // on (for the rest of the program run, as the delay receptor does).
    SpikingNN::SetBiasActivity(1.0f);
}

TimeSeriesExperiment::~TimeSeriesExperiment() = default;

unsigned char TimeSeriesExperiment::GetNumSensorNeurons()
{
    return mData.GetNumInput();
}

unsigned char TimeSeriesExperiment::GetNumOutputNeurons()
{
    return mData.GetNumOutput();
}

// Takes no lock itself, so it can be called with mMutex held, as ProcessNNOutput and
// AppendPlotPoints do. A true result means mCurIndex is a valid index into both the data set and
// mOutput; callers index without further checks.
bool TimeSeriesExperiment::IsReady() const
{
    return mData.IsLoaded() && mOutput.size() == mData.GetSetLength() && mCurIndex < mData.GetSetLength();
}

signed char TimeSeriesExperiment::InitRobot()
{
    // Null when the robot is of another type; the run is not refused for that.
    mDummy = dynamic_cast<Dummy*>(mRobot);
    if (!IsReady())
    {
        // LoadFromDisk keeps the file name even when reading fails, which is how a file that could
        // not be used is told apart from no choice at all.
        if (mFileName.empty())
            StatusLine("TimeSeriesExperiment - No data set has been chosen: choose a data file (*.dat) "
                       "with the experiment's configuration before starting.");
        else
            StatusLine("TimeSeriesExperiment - The data set" + QuotedPath(mFileName) +
                       " could not be loaded completely, so there is nothing to evaluate: correct the file "
                       "or choose another one.");
        return NO_DATA_SET;
    }
    return 0;
}

signed char TimeSeriesExperiment::InitEpoch(unsigned short cycle)
{
    // Later cycles leave the index alone, so the walk through the set continues across them.
    if (cycle == 0 && mData.IsLoaded())
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCurIndex = (unsigned short)(mData.GetSetLength() - 1);
    }
    return 0;
}

signed char TimeSeriesExperiment::ProcessNNOutput()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!IsReady())
            return NO_DATA_SET;
        // With 10 items the index runs 9, 0, 1 and so on up to 9 again. The advance must come
        // before the recording, since the outputs belong to the new item.
        mCurIndex = (unsigned short)(mCurIndex + 1 >= mData.GetSetLength() ? 0 : mCurIndex + 1);
        std::vector<float>& recorded = mOutput[mCurIndex];
        // The unsigned char counter is wide enough because a data set has at most 255 outputs; a
        // larger limit would make this loop endless.
        for (unsigned char i = 0; i < recorded.size(); ++i)
            recorded[i] = mNeuralNetwork ? mNeuralNetwork->GetOutputValue(i) : 0.0f;
    }
    // Called after the lock's scope has ended: mMutex is not recursive, so a listener that called
    // GetCurIndex or UpdatePlot from here on the same thread would otherwise block.
    SetChanged();
    return 0;
}

signed char TimeSeriesExperiment::SetNNInput()
{
    // Read without the lock, as in ComputeFitness and Log: during a run only the evaluating thread
    // changes the index and the recorded outputs.
    if (!IsReady())
        return NO_DATA_SET;
    if (mNeuralNetwork)
        mNeuralNetwork->SetInput(mData.GetInput(mCurIndex));
    SetChanged();
    return 0;
}

float TimeSeriesExperiment::ComputeFitness()
{
    if (!IsReady() || mData.GetNumOutput() == 0)
        return -1.0f;
    const int length = mData.GetSetLength();
    // For 20 items the weight is (20 - 5) / 5 = 3 and the normaliser (2 * 5 + 20) / 20 = 1.5. That
    // is the mean error of a one-output set with five targets of 1 and fifteen of 0, all missed:
    // (5 * 3 + 15) / 20. Such a set averages a fitness of 0 and a perfect one 1. A single item can
    // fall below 0: a missed target of 1 gives 1 - 3 / 1.5 = -1. Five items would make the
    // normaliser 0, hence the minimum set length of 6.
    const double weight = (double)(length - NUM_SEQUENCES) / NUM_SEQUENCES;
    const double normaliser = ((weight - 1.0) * NUM_SEQUENCES + length) / length;
    const std::vector<float>& target = mData.GetTarget(mCurIndex);
    const std::vector<float>& output = mOutput[mCurIndex];
    double sum = 0.0;
    for (size_t i = 0; i < target.size(); ++i)
    {
        // An output of exactly 0.5 counts as 0.
        const double binary = output[i] > 0.5f ? 1.0 : 0.0;
        // The root enlarges partial errors: a target of 0.25 against a binary 0 costs 0.5.
        sum += std::sqrt(std::fabs(binary - target[i]));
        if (target[i] == 1.0f)
            sum *= weight;
    }
    return (float)(1.0 - (sum / normaliser) / mData.GetNumOutput());
}

void TimeSeriesExperiment::Configure()
{
    wxString path = iFileSelector("Load data set", "data/timeseries", "", "*.dat", PROMPT_FILE_OPEN);
    if (path.empty())
    {
        // Cancelled: the current data set and its file stay.
        StatusLine("You should give a name for the file");
        return;
    }
    // Passing false makes a successful load adjust the evolution settings as well; the result can
    // be ignored because a failed load already leaves the experiment without data.
    LoadFromDisk(path, false);
}

void TimeSeriesExperiment::LogLegenda(Logger* logger)
{
    const int outputs = mData.GetNumOutput();
    logger->WriteString(
        wxString::Format("NeuronInput#%d Output#%d Target#%d\n", (int)mData.GetNumInput(), outputs, outputs));
}

void TimeSeriesExperiment::Log(Logger* logger)
{
    if (!IsReady())
        return;
    wxString line;
    for (float value : mData.GetInputVector(mCurIndex))
        line << wxString::Format("%.2f ", value);
    const std::vector<float>& target = mData.GetTarget(mCurIndex);
    // Output and target alternate here, whereas the legend only gives their counts.
    for (size_t i = 0; i < target.size(); ++i)
        line << wxString::Format("%.2f ", mOutput[mCurIndex][i]) << wxString::Format("%.2f ", target[i]);
    line << "\n";
    logger->WriteString(line);
}

unsigned short TimeSeriesExperiment::GetCurIndex() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCurIndex;
}

std::vector<float> TimeSeriesExperiment::GetRecordedOutput(unsigned short item) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Returns a copy, so the caller can use it after the lock is released while the worker goes on
    // recording.
    return item < mOutput.size() ? mOutput[item] : std::vector<float>();
}

// Adds one point per call, not per item: items passed between two paints are missing from the
// curve, and repainting the same item adds it again, except at item 0, where the curves restart
// each time.
void TimeSeriesExperiment::AppendPlotPoints(int width)
{
    if (!IsReady() || mOutputPoints.empty())
        return;
    // Integer division: 600 pixels for 100 items give 6 pixels per point, while 300 pixels for
    // 1000 items give 0, which is raised to 1 so that the division by step below is valid.
    int step = mData.GetSetLength() ? width / mData.GetSetLength() : 2;
    if (step < 1)
        step = 1;
    // At 600 pixels and step 6 the curves hold 101 points, x from 0 to 600, before they restart.
    // Both sets are cleared together to keep output and target aligned.
    if ((int)mOutputPoints[0].size() > width / step || mCurIndex == 0)
    {
        for (auto& points : mOutputPoints)
            points.clear();
        for (auto& points : mTargetPoints)
            points.clear();
    }
    const std::vector<float>& target = mData.GetTarget(mCurIndex);
    for (size_t i = 0; i < mOutputPoints.size(); ++i)
    {
        std::vector<wxPoint>& outputs = mOutputPoints[i];
        // The x position comes from the size before the insertion, so the first point lies at 0.
        outputs.push_back(wxPoint((int)outputs.size() * step, CurveY(mOutput[mCurIndex][i])));
        std::vector<wxPoint>& targets = mTargetPoints[i];
        targets.push_back(wxPoint((int)targets.size() * step, CurveY(target[i])));
    }
}

void TimeSeriesExperiment::UpdatePlot(int width)
{
    std::lock_guard<std::mutex> lock(mMutex);
    AppendPlotPoints(width);
}

std::vector<wxPoint> TimeSeriesExperiment::GetOutputPoints(unsigned char output) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return output < mOutputPoints.size() ? mOutputPoints[output] : std::vector<wxPoint>();
}

std::vector<wxPoint> TimeSeriesExperiment::GetTargetPoints(unsigned char output) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return output < mTargetPoints.size() ? mTargetPoints[output] : std::vector<wxPoint>();
}

void TimeSeriesExperiment::PaintExperiment(wxDC& dc, wxPoint& position, wxSize& size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Calls the helper rather than UpdatePlot, which would lock mMutex a second time.
    AppendPlotPoints(size.x);
    const int x = position.x;
    const wxColour previousText = dc.GetTextForeground();
    const wxPen previousPen = dc.GetPen();
    const wxBrush previousBrush = dc.GetBrush();
    // Keeps DrawRectangle from filling the frame; only its outline is drawn.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (size_t i = 0; i < mOutputPoints.size(); ++i)
    {
        const int band = position.y + (int)i * BAND_HEIGHT;
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText("Output", x + 120, band + 70);
        dc.SetTextForeground(*wxGREEN);
        dc.DrawText("Target", x + 175, band + 70);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawRectangle(x, band + FRAME_TOP, size.x, FRAME_HEIGHT);
        const std::vector<wxPoint>& outputs = mOutputPoints[i];
        // A line needs two points, so nothing is drawn just after a restart. The points are
        // relative to the frame, and the offsets passed to DrawLines move them into the band.
        if (outputs.size() >= 2)
            dc.DrawLines((int)outputs.size(), outputs.data(), x, band + FRAME_TOP);
        const std::vector<wxPoint>& targets = mTargetPoints[i];
        dc.SetPen(*wxGREEN_PEN);
        if (targets.size() >= 2)
            dc.DrawLines((int)targets.size(), targets.data(), x, band + FRAME_TOP);
    }
    // The device context belongs to the caller, so its text colour, pen and brush are put back.
    dc.SetTextForeground(previousText);
    dc.SetPen(previousPen);
    dc.SetBrush(previousBrush);
}

void TimeSeriesExperiment::Load(XMLElement* element, XMLLoader* loader)
{
    Experiment::Load(element, loader);
    if (!element)
        return;
    wxString fileName;
    // A missing attribute is reported and leaves the current data set in place, unlike an empty
    // one, which clears it.
    if (!element->ReadString("fileName", fileName))
    {
        XMLElement::ReportMissing(element, "fileName");
        return;
    }
    if (fileName.empty())
    {
        // Saved before a data set was chosen.
        std::lock_guard<std::mutex> lock(mMutex);
        mFileName.clear();
        mData.Clear();
        mOutput.clear();
        mOutputPoints.clear();
        mTargetPoints.clear();
        mCurIndex = 0;
        return;
    }
    LoadFromDisk(fileName, true);
}

XMLElement* TimeSeriesExperiment::SaveSelf()
{
    XMLElement* element = Experiment::SaveSelf();
    // Replaces the name set by the base class, so the element carries this experiment's type.
    element->SetName(GetStaticXMLType());
    element->AddAttribute(new XMLAttribute("fileName", mFileName, true));
    return element;
}

wxString TimeSeriesExperiment::GetXMLName()
{
    return GetShortXMLName();
}

wxString TimeSeriesExperiment::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString TimeSeriesExperiment::GetDesc() const
{
    return ItemDesc;
}

signed char TimeSeriesExperiment::LoadFromDisk(const wxString& filename, bool xmlTag)
{
    // The file is read into a local object before the lock is taken, so painting does not wait for
    // the disk.
    TimeSeriesData data;
    const signed char code = data.LoadFromDisk(filename);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mFileName = filename;
        // A file that could not be read completely leaves no data set at
        // all, so nothing can evaluate a partial one.
        mData = code == 0 ? std::move(data) : TimeSeriesData();
        const unsigned short length = mData.GetSetLength();
        // One zeroed row per item, so items not yet reached read as 0 in SaveEpoch.
        mOutput.assign(length, std::vector<float>(mData.GetNumOutput(), 0.0f));
        // The same starting point as InitEpoch sets: the next ProcessNNOutput wraps to item 0.
        mCurIndex = length > 0 ? (unsigned short)(length - 1) : 0;
        mOutputPoints.assign(mData.GetNumOutput(), std::vector<wxPoint>());
        mTargetPoints.assign(mData.GetNumOutput(), std::vector<wxPoint>());
    }
    if (code != 0)
        return code;
    // Runs after the lock is released and only with a loaded set, whose length becomes the
    // lifetime.
    if (!xmlTag)
        ApplyEvolutionSettings();
    return 0;
}

void TimeSeriesExperiment::ApplyEvolutionSettings()
{
    IEvolutionSettings* settings = IEvolutionSettings::GetCurrent();
    // The data set stays loaded in this case; only the settings remain as they were.
    if (!settings)
    {
        StatusLine("WARNING: The evomodel parameters couldn't be set correctly according to the datas");
        return;
    }
    // One cycle of 1000 ms per item: an epoch of set-length seconds walks
    // exactly once through the set.
    settings->SetCycleTime(1000);
    // In seconds: 200 items give 200 cycles of 1000 ms.
    settings->SetLifetime(mData.GetSetLength());
    settings->SetNumEpochs(1);
    settings->SetEvoModeValue(1); // simulation
    settings->SetNumGenerations(1000);
    StatusLine("New evolution settings has been set according to time series analysis settings");
}

signed char TimeSeriesExperiment::SaveEpoch(wxString& filename)
{
    ReplacingFile file;
    if (!file.Open(filename, ReplacingFile::NO_SYNC))
    {
        StatusLine("TimeSeriesExperiment - Couldn't open file" + QuotedPath(filename) + " for writing.");
        return 1;
    }
    // Held until the method returns, so the saved outputs cannot change midway; a worker about to
    // record waits meanwhile.
    std::lock_guard<std::mutex> lock(mMutex);
    const unsigned short length = mData.GetSetLength();
    wxString text = "Input, target output and actual output\n";
    // Each line covers one input across all items, the same orientation as the data file, while
    // memory is indexed by item first.
    for (unsigned char j = 0; j < mData.GetNumInput(); ++j)
    {
        text << "Input:  ";
        for (unsigned short k = 0; k < length; ++k)
            text << wxString::Format("%.03f ", mData.GetInputVector(k)[j]);
        text << "\n";
    }
    for (unsigned char j = 0; j < mData.GetNumOutput(); ++j)
    {
        text << "Target: ";
        for (unsigned short k = 0; k < length; ++k)
            text << wxString::Format("%.03f ", mData.GetTarget(k)[j]);
        text << "\nActual: ";
        for (unsigned short k = 0; k < length; ++k)
            text << wxString::Format("%.03f ", mOutput[k][j]);
        text << "\n";
    }
    text << "End of log\n\n";
    file.Write(text);
    // Write's outcome is not looked at separately; success is reported only once Commit succeeds.
    if (!file.Commit())
    {
        StatusLineErr("TimeSeriesExperiment - Couldn't write file" + QuotedPath(filename) + ": " +
                          file.GetErrorText() + ".",
                      1);
        return 1;
    }
    return 0;
}
