// The fitness plots of moravel-batch, run as a child process without a
// display: fitness.svg of every run, the batch's plot and --plot.
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "support/batchhelpers.h"
#include "support/svgchart.h"
#include "support/tempdir.h"

using namespace batchtest;

namespace
{

// A perceptron learning AND and OR: a few fast generations whose fitness varies.
std::string AndOrSettings(unsigned int generations, unsigned int seed)
{
    // The data file is named by its absolute path because the child process works in a temporary
    // directory, where a path relative to the source tree would lead nowhere.
    return " <modelsettings>  <robot-dummy sensormask=\"-1\">  </robot-dummy>  "
           "<experiment-timeseriesexperiment fileName=\"" MORAVEL_SOURCE_DIR
           "/data/timeseries/andor.dat\">  </experiment-timeseriesexperiment> </modelsettings> <evomodel seed=\"" +
           std::to_string(seed) + "\" num_generations=\"" + std::to_string(generations) +
           "\" num_epochs=\"1\" life_time=\"13\" cycle_time=\"1000\" evomode=\"1\" num_gen_operators=\"2\" "
           "crossover=\"1\" mutation=\"1\" factory_type=\"1\">  <nn-perceptron weight_num_bits=\"6\">  "
           "</nn-perceptron> </evomodel>";
}

// Each test gets two temporary directories of its own. The child works in mDir, so the relative
// names on its command line and the files it writes fall there; mOut keeps the captured streams
// apart from them.
class PlotExeTest : public ::testing::Test
{
protected:
    // Gives the child's exit status, or -1 when it could not be started. Each call names the same
    // two capture files, so look at Stdout() and Stderr() before the next Run().
    int Run(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{MORAVEL_BATCH_EXE};
        all.insert(all.end(), args.begin(), args.end());
        ChildProcess child(all, mDir.Path(), mOut.File("stdout.txt"), mOut.File("stderr.txt"));
        return child.Started() ? child.Wait(120000) : -1;
    }
    std::string Stdout() const { return TempDir::Read(mOut.File("stdout.txt")); }
    std::string Stderr() const { return TempDir::Read(mOut.File("stderr.txt")); }
    std::string Read(const std::string& name) const { return TempDir::Read(mDir.File(name)); }
    // The ASSERT leaves this helper only: a failed write marks the test as failed, but the test
    // body goes on after the call.
    void Write(const std::string& name, const std::string& text) { ASSERT_TRUE(TempDir::Write(mDir.File(name), text)); }

    TempDir mDir;
    TempDir mOut;
};

TEST_F(PlotExeTest, ARunPlotsEveryGenerationAndPlotRedrawsTheSameCurves)
{
    Write("andor.iconf", AndOrSettings(6, 4));
    ASSERT_EQ(Run({"--quiet", "andor.iconf", "--output", "run"}), 0) << Stdout() << Stderr();
    const std::string written = Read("run/fitness.svg");
    const std::vector<svgchart::Curve> curves = svgchart::Curves(written);
    // Worst, average and best: one polyline of six points each.
    ASSERT_EQ(curves.size(), 3u) << written;
    for (const svgchart::Curve& curve : curves)
        EXPECT_EQ(curve.points.size(), 6u) << curve.colour;
    EXPECT_TRUE(svgchart::HasText(written, "Best"));
    // Curve 2 is the best fitness and curve 1 the average. Equal points would mean that one series
    // had been drawn twice.
    EXPECT_NE(curves[2].points, curves[1].points);

    // With the run's own plot gone, the file read below can only be the one that --plot drew.
    ASSERT_TRUE(wxRemoveFile(mDir.File("run/fitness.svg")));
    ASSERT_EQ(Run({"--plot", "run"}), 0) << Stderr();
    EXPECT_NE(Stdout().find("wrote run/fitness.svg"), std::string::npos) << Stdout();
    const std::vector<svgchart::Curve> redrawn = svgchart::Curves(Read("run/fitness.svg"));
    ASSERT_EQ(redrawn.size(), 3u);
    // Colours and points are compared exactly and in order, so a redrawn plot may differ neither
    // in its scale nor in the rounding of its coordinates.
    for (size_t c = 0; c < 3; ++c)
    {
        EXPECT_EQ(redrawn[c].colour, curves[c].colour);
        EXPECT_EQ(redrawn[c].points, curves[c].points) << curves[c].colour;
    }
}

TEST_F(PlotExeTest, ALongRunCanBeWatchedWhileItGoes)
{
    // Long enough that the plot is read well before the run's end.
    const unsigned int generations = 2000;
    Write("long.iconf", AndOrSettings(generations, 4));
    // Started directly and not through Run(), which would return only after the child had ended.
    ChildProcess child({MORAVEL_BATCH_EXE, "--quiet", "long.iconf", "--output", "run"}, mDir.Path(),
                       mOut.File("stdout.txt"), mOut.File("stderr.txt"));
    ASSERT_TRUE(child.Started());
    size_t shown = 0;
    // The deadline keeps the loop from running forever when the child never draws three
    // generations.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (shown < 3 && std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::vector<svgchart::Curve> curves = svgchart::Curves(Read("run/fitness.svg"));
        // The plot may not be there yet when it is read. Anything but three curves leaves the
        // count as it was, and the next round reads again.
        if (curves.size() == 3)
            shown = curves[2].points.size();
    }
    child.Signal(SIGTERM);
    // The signal has to be handled by the program, which then ends with status 130 instead of
    // running through its 2000 generations.
    EXPECT_EQ(child.Wait(60000), 130) << Stdout() << Stderr();
    // A plot of part of the run: it was drawn while the run went on.
    EXPECT_GE(shown, 3u);
    EXPECT_LT(shown, generations);
}

TEST_F(PlotExeTest, AMalformedOrEmptyRunLogIsReportedAndNothingDrawn)
{
    const struct
    {
        const char* log;
        const char* message;
    } cases[] = {
        {"%Log started at today\nGen\tAvg\tMax\t%EndTime\n0\t0.4\t0.7\t\t%\t16:00\n1\t0.5\n",
         "run/evorun.log line 4: expected a generation, its average and its best fitness, got \"1\t0.5\""},
        {"", "run/evorun.log: no generation was logged"},
    };
    ASSERT_TRUE(wxMkdir(mDir.File("run")));
    // This text would be lost if --plot opened the file for writing before it knew that the log
    // could be drawn.
    Write("run/fitness.svg", "earlier plot");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        Write("run/evorun.log", c.log);
        EXPECT_EQ(Run({"--plot", "run"}), 2);
        EXPECT_NE(Stderr().find(c.message), std::string::npos) << Stderr();
        EXPECT_EQ(Read("run/fitness.svg"), "earlier plot");
    }
    // A directory that holds no run, among others: nothing drawn at all.
    EXPECT_EQ(Run({"--plot", "run", "nothing-here", "--output", "both.svg"}), 2);
    // The run folder still holds the empty log of the last case here, so neither directory has a
    // curve to give, and not even an empty output file may appear.
    EXPECT_FALSE(wxFileExists(mDir.File("both.svg")));
}

TEST_F(PlotExeTest, ABatchPlotsTheBestOfEachSettingsFileAndPlotCompareRuns)
{
    // Different generation counts let the curves be told apart by their number of points: three
    // belong to a.iconf, five to b.iconf.
    Write("a.iconf", AndOrSettings(3, 4));
    Write("b.iconf", AndOrSettings(5, 9));
    Write("runs.ibatch", "a.iconf\nb.iconf\n");
    ASSERT_EQ(Run({"--quiet", "--pause", "0", "runs.ibatch"}), 0) << Stdout() << Stderr();

    const std::string batch = Read("batch.svg");
    const std::vector<svgchart::Curve> curves = svgchart::Curves(batch);
    // The first settings file is drawn last, on top.
    ASSERT_EQ(curves.size(), 2u) << batch;
    EXPECT_EQ(curves[0].points.size(), 5u);
    EXPECT_EQ(curves[1].points.size(), 3u);
    EXPECT_NE(curves[0].colour, curves[1].colour);
    EXPECT_TRUE(svgchart::HasText(batch, "a.iconf"));
    EXPECT_TRUE(svgchart::HasText(batch, "b.iconf"));
    // Its curves are the runs' best curves.
    EXPECT_EQ(svgchart::Curves(Read("a.iconf0/fitness.svg")).size(), 3u);

    // A single directory has its own fitness.svg redrawn, but two leave no place to write to by
    // default, so a missing --output is refused with status 2.
    EXPECT_EQ(Run({"--plot", "a.iconf0", "b.iconf0"}), 2);
    EXPECT_NE(Stderr().find("--plot with several run directories needs --output FILE.svg"), std::string::npos)
        << Stderr();
    // The slash after the second name checks that a directory given this way is still found and
    // labelled.
    ASSERT_EQ(Run({"--plot", "a.iconf0", "b.iconf0/", "--output", "compare.svg"}), 0) << Stderr();
    const std::string compare = Read("compare.svg");
    EXPECT_TRUE(svgchart::HasText(compare, "a.iconf0"));
    EXPECT_TRUE(svgchart::HasText(compare, "b.iconf0"));
    const std::vector<svgchart::Curve> compared = svgchart::Curves(compare);
    ASSERT_EQ(compared.size(), 2u);
    // The order is that of the batch plot: the directory named first comes last, so the three
    // points of a.iconf0 are in the second curve.
    EXPECT_EQ(compared[0].points.size(), 5u);
    EXPECT_EQ(compared[1].points.size(), 3u);
}

TEST_F(PlotExeTest, APlotThatCannotBeWrittenIsReportedAndTheRunGoesOn)
{
    // Something that is not a file holds the plot's name.
    Write("andor.iconf", AndOrSettings(4, 4));
    ASSERT_TRUE(wxMkdir(mDir.File("run")));
    // A directory in the plot's place makes the write fail whatever rights the user has, which a
    // write-protected file would not do for root.
    ASSERT_TRUE(wxMkdir(mDir.File("run/fitness.svg")));
    EXPECT_EQ(Run({"--quiet", "andor.iconf", "--output", "run"}), 0) << Stdout() << Stderr();
    const std::string out = Stdout();
    // If the message is missing, report is npos and report + 1 wraps round to 0. The second search
    // then covers the whole text, so it is well defined although the check in between doesn't stop
    // the test.
    const size_t report = out.find("Couldn't write fitness plot \"run/fitness.svg\"");
    EXPECT_NE(report, std::string::npos) << out;
    // Once, not once per generation.
    EXPECT_EQ(out.find("Couldn't write fitness plot", report + 1), std::string::npos) << out;
    // Generations count from 0, so the last of four is generation 3, shown as 4/4.
    EXPECT_NE(out.find("Generation 3 done (4/4)"), std::string::npos) << out;
    EXPECT_NE(out.find("run: finished"), std::string::npos) << out;
    // A record of the run log starts with its generation and a tab. Finding the one of generation
    // 3 shows that the log was kept up after the plot had failed.
    EXPECT_NE(Read("run/evorun.log").find("\n3\t"), std::string::npos);
}

} // namespace
