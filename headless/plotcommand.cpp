/*
 * Draws the run logs of finished runs as one SVG chart. Every log is read before the chart is
 * built, so the first one that fails ends the command with nothing written. A single run is drawn
 * with the curves of RunCurves, several with one BestCurve each, and both cases share the same
 * writing step at the end.
 */
#include "headless/plotcommand.h"

#include <wx/filename.h>

#include "app/chartsvgfile.h"
#include "app/fitnesschart.h"
#include "app/runlogreader.h"
#include "headless/headlessrunner.h"

namespace
{
void WriteLine(std::FILE* file, const wxString& text)
{
    std::fprintf(file, "moravel-batch: %s\n", (const char*)text.utf8_str());
    std::fflush(file);
}

// The name a legend gives a run directory: its last component.
wxString RunName(const wxString& directory)
{
    wxString name = directory;
    // Trailing slashes are cut because the last component of "runs/a/" would be empty; "runs/a/"
    // gives "a". The length test keeps "/" whole, and the fallback below then returns it as the
    // name.
    while (name.length() > 1 && name.EndsWith("/"))
        name.RemoveLast();
    const wxString last = wxFileName(name).GetFullName();
    return last.empty() ? name : last;
}
} // namespace

int RunPlotCommand(const std::vector<wxString>& directories, const wxString& output, std::FILE* out,
                   std::FILE* err)
{
    // Past this test there is at least one directory, which the front() calls below rely on, and
    // an empty `output` can only mean a single run.
    if (directories.empty() || (directories.size() > 1 && output.empty()))
    {
        WriteLine(err, "--plot with several directories needs --output FILE.svg");
        return HeadlessRunner::EXIT_BAD_INPUT;
    }
    std::vector<std::vector<FitnessRecord>> runs(directories.size());
    for (size_t i = 0; i < directories.size(); ++i)
    {
        wxString error;
        if (!ReadRunLog(directories[i], runs[i], error))
        {
            WriteLine(err, error + "; nothing drawn.");
            return HeadlessRunner::EXIT_BAD_INPUT;
        }
    }

    std::vector<ChartCurve> curves;
    wxString title = RUN_CHART_TITLE;
    if (directories.size() == 1)
    {
        curves = FitnessChart::RunCurves(runs.front());
    }
    else
    {
        title = RUNS_CHART_TITLE;
        for (size_t i = 0; i < runs.size(); ++i)
            curves.push_back(FitnessChart::BestCurve(RunName(directories[i]), i, runs[i]));
    }
    FitnessChart chart(title, curves);
    const wxString path = output.empty() ? directories.front() + "/fitness.svg" : output;
    wxString error;
    if (!WriteChartSvg(chart, path, error))
    {
        WriteLine(err, "couldn't write fitness plot" + error + ".");
        return HeadlessRunner::EXIT_FAILED;
    }
    WriteLine(out, "wrote " + path);
    return HeadlessRunner::EXIT_ALL_DONE;
}
