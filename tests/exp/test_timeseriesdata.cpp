// Reading the data files of the time-series experiment: good files, and bad
// files refused with their exact message and without a partial data set.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exp/timeseriesdata.h"
#include "exp/timeseriesexperiment.h"
#include "robot/dummy.h"
#include "support/capturestatus.h"
#include "support/tempdir.h"

namespace
{
// These three constants and NOT_ENOUGH carry no file name, so the table of bad files uses them
// without the "@" mark. They are compared as whole lines, so a change of wording in the loader
// must be repeated here.
const char* const NOT_ENOUGH = "TimeSeriesExperiment - Couldn't load input data, not enough values available.";
const char* const NO_INPUT = "TimeSeriesExperiment - Couldn't load, no NumInput.";
const char* const NO_OUTPUT = "TimeSeriesExperiment - Couldn't load, no NumOutput.";
const char* const NO_LENGTH = "TimeSeriesExperiment - Couldn't load, no SetLength.";

// The leading blank belongs to the result: "load@:" turns into "load", a blank, the path in quotes
// and the colon.
std::string Quoted(const wxString& path)
{
    return " \"" + std::string(path.utf8_str()) + "\"";
}
} // namespace

TEST(TimeSeriesData, AGoodFileGivesItemsOfInputsAndTargets)
{
    struct Case
    {
        const char* what;
        std::string text;
    };
    // The same set of 6 items written in the accepted variants.
    const std::string values = "0 0 1 1 0 1\n0 1 0 1 1 0\n0 1 1 0 1 1\n";
    // Layout of a file: the input and output counts, the set length, then one line for each input
    // and one for each target. The last case also ends without a line break, which must be
    // accepted.
    const Case cases[] = {
        {"plain", "2 1\n6\n" + values},
        {"blanks before the number of outputs", "2   1\n6\n" + values},
        {"blanks at the end of value lines and empty lines at the end",
         "2 1\n6\n0 0 1 1 0 1 \n0 1 0 1 1 0  \n0 1 1 0 1 1\n\n\n"},
        {"CRLF line ends", "2 1\r\n6\r\n0 0 1 1 0 1\r\n0 1 0 1 1 0\r\n0 1 1 0 1 1\r\n"},
        {"other number forms", "2 1\n6\n0.0 -0 1e0 +1 0 1.000\n0 1 0 1 1 0\n0 1 1 0 1 1"},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        // Made anew for each case, so the check for an empty status can't see lines of an earlier
        // case.
        CaptureStatus status;
        wxString path = dir.File("good.dat");
        ASSERT_TRUE(TempDir::Write(path, c.text));
        TimeSeriesData data;
        // ASSERT rather than EXPECT, because the item checks below would index a set that was
        // never filled.
        ASSERT_EQ(0, data.LoadFromDisk(path)) << c.what << "\n" << status.Dump();
        EXPECT_TRUE(status.Lines().empty()) << c.what << "\n" << status.Dump();
        ASSERT_EQ(2, data.GetNumInput()) << c.what;
        ASSERT_EQ(1, data.GetNumOutput()) << c.what;
        ASSERT_EQ(6, data.GetSetLength()) << c.what;
        // Value k of each line belongs to item k.
        const float in0[] = {0, 0, 1, 1, 0, 1}, in1[] = {0, 1, 0, 1, 1, 0}, target[] = {0, 1, 1, 0, 1, 1};
        for (unsigned short k = 0; k < 6; ++k)
        {
            // The file stores one line per input, while the data is asked for per item. Item 2
            // takes the third value of each line: inputs {1, 0} and target 1.
            EXPECT_EQ((std::vector<float>{in0[k], in1[k]}), data.GetInputVector(k)) << c.what << " item " << k;
            EXPECT_EQ(std::vector<float>{target[k]}, data.GetTarget(k)) << c.what << " item " << k;
        }
    }
}

TEST(TimeSeriesData, FractionsAndNegativeValuesAreKept)
{
    TempDir dir;
    wxString path = dir.File("values.dat");
    ASSERT_TRUE(TempDir::Write(path, "1 1\n6\n-0.25 0.5 2.5e-1 -3 1000 0.125\n1 0 1 0 1 0.75\n"));
    TimeSeriesData data;
    ASSERT_EQ(0, data.LoadFromDisk(path));
    // These values are all exact in binary, so they can be compared without a tolerance; 2.5e-1 is
    // exactly 0.25.
    const float expected[] = {-0.25f, 0.5f, 0.25f, -3.0f, 1000.0f, 0.125f};
    for (unsigned short k = 0; k < 6; ++k)
        EXPECT_EQ(expected[k], data.GetInputVector(k)[0]) << "item " << k;
    // Reads the last target of the last line, where a loader that stops one value early would
    // show.
    EXPECT_EQ(0.75f, data.GetTarget(5)[0]);
}

TEST(TimeSeriesData, BadFilesAreRefusedWithTheirMessage)
{
    struct Case
    {
        const char* what;
        std::string text;
        // The message; "@" stands for the quoted path.
        std::string message;
    };
    const std::string body6 = "0 0 1 1 0 1\n0 1 0 1 1 0\n0 1 1 0 1 1\n";
    const Case cases[] = {
        {"empty file", "", NO_INPUT},
        {"inputs not a number", "x 1\n6\n" + body6, NO_INPUT},
        {"negative inputs", "-2 1\n6\n" + body6, NO_INPUT},
        {"line 1 starting with a blank", " 2 1\n6\n" + body6, NO_INPUT},
        {"line 1 without a blank", "2\n6\n" + body6, NO_OUTPUT},
        {"a blank after the number of outputs", "2 1 \n6\n" + body6, NO_OUTPUT},
        {"text after the number of outputs", "2 1x\n6\n" + body6, NO_OUTPUT},
        {"a third count on line 1", "2 1 3\n6\n" + body6, NO_OUTPUT},
        {"nothing after the blank", "2 \n6\n" + body6, NO_OUTPUT},
        {"no line 2", "2 1\n", NO_LENGTH},
        {"set length with a blank", "2 1\n6 \n" + body6, NO_LENGTH},
        {"set length with a sign", "2 1\n+6\n" + body6, NO_LENGTH},
        {"set length not a number", "2 1\nsix\n" + body6, NO_LENGTH},
        {"fewer values than items", "2 1\n6\n0 0 1 1 0\n0 1 0 1 1 0\n0 1 1 0 1 1\n", NOT_ENOUGH},
        {"two blanks between values", "2 1\n6\n0 0  1 1 0 1\n0 1 0 1 1 0\n0 1 1 0 1 1\n", NOT_ENOUGH},
        {"a word among the values", "2 1\n6\n0 0 1 one 0 1\n0 1 0 1 1 0\n0 1 1 0 1 1\n", NOT_ENOUGH},
        {"a value with trailing text", "2 1\n6\n0 0 1 1.5x 0 1\n0 1 0 1 1 0\n0 1 1 0 1 1\n", NOT_ENOUGH},
        {"a target that is not a number", "2 1\n6\n" "0 0 1 1 0 1\n0 1 0 1 1 0\n0 1 nan 0 1 1\n", NOT_ENOUGH},
        {"an infinite value", "2 1\n6\n0 0 1 inf 0 1\n0 1 0 1 1 0\n0 1 1 0 1 1\n", NOT_ENOUGH},
        {"a value beyond float", "2 1\n6\n0 0 1 1e999 0 1\n0 1 0 1 1 0\n0 1 1 0 1 1\n", NOT_ENOUGH},
        {"a tab as separator", "2 1\n6\n0 0 1\t1 0 1\n0 1 0 1 1 0\n0 1 1 0 1 1\n", NOT_ENOUGH},
        {"the target line missing", "2 1\n6\n0 0 1 1 0 1\n0 1 0 1 1 0\n", NOT_ENOUGH},
        {"an empty value line", "2 1\n6\n0 0 1 1 0 1\n\n0 1 1 0 1 1\n", NOT_ENOUGH},
        {"a large announced set in a short file", "2 1\n65535\n" + body6, NOT_ENOUGH},
        {"more values than items", "2 1\n6\n0 0 1 1 0 1 1\n0 1 0 1 1 0\n0 1 1 0 1 1\n",
         "TimeSeriesExperiment - Couldn't load@: line 3 holds more than the 6 values of the set length."},
        {"more value lines than announced", "1 1\n6\n" + body6,
         "TimeSeriesExperiment - Couldn't load@: line 5 is one more than the 1 input and 1 target lines its "
         "first line announces."},
        {"too many inputs", "256 1\n6\n" + body6,
         "TimeSeriesExperiment - Couldn't load@: 256 inputs and 1 outputs, at most 255 of each are possible."},
        {"too many outputs", "2 300\n6\n" + body6,
         "TimeSeriesExperiment - Couldn't load@: 2 inputs and 300 outputs, at most 255 of each are possible."},
        {"a count beyond every integer type", "99999999999999999999999 1\n6\n" + body6,
         "TimeSeriesExperiment - Couldn't load@: 99999999999999999999999 inputs and 1 outputs, at most 255 of "
         "each are possible."},
        {"a set length beyond 16 bits", "2 1\n65536\n" + body6,
         "TimeSeriesExperiment - Couldn't load@: a set length of 65536, at most 65535 items are possible."},
        // The fitness normaliser (2L - 10) / L is zero or negative up to 5 items.
        {"a set of 4 items", "2 1\n4\n0 0 1 1\n0 1 0 1\n0 1 1 0\n",
         "TimeSeriesExperiment - Couldn't load@: its set length 4 is too short, the fitness needs more than 5 items."},
        {"a set of 5 items", "2 1\n5\n0 0 1 1 0\n0 1 0 1 1\n0 1 1 0 1\n",
         "TimeSeriesExperiment - Couldn't load@: its set length 5 is too short, the fitness needs more than 5 items."},
        {"an empty set", "2 1\n0\n\n\n\n",
         "TimeSeriesExperiment - Couldn't load@: its set length 0 is too short, the fitness needs more than 5 items."},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        CaptureStatus status;
        wxString path = dir.File("bad.dat");
        ASSERT_TRUE(TempDir::Write(path, c.text));
        // A copy, since the table is const and the path is known only now that the folder exists.
        std::string message = c.message;
        // The mark is looked up before the path goes in, so an "@" within the path itself does no
        // harm.
        size_t at = message.find('@');
        if (at != std::string::npos)
            message.replace(at, 1, Quoted(path));
        TimeSeriesData data;
        EXPECT_EQ(1, data.LoadFromDisk(path)) << c.what;
        // Comparing the whole list also fails on a second message: each refusal reports exactly
        // one line.
        EXPECT_EQ(std::vector<wxString>{wxString::FromUTF8(message)}, status.Lines()) << c.what;
        // Never a half-filled set.
        EXPECT_FALSE(data.IsLoaded()) << c.what;
        // Many of the bad files have a good first line such as "2 1", so zero counts here show
        // that the header already read was dropped too.
        EXPECT_EQ(0, data.GetNumInput()) << c.what;
        EXPECT_EQ(0, data.GetNumOutput()) << c.what;
        EXPECT_EQ(0, data.GetSetLength()) << c.what;
    }
}

TEST(TimeSeriesData, AFileThatCannotBeOpenedIsReportedWithItsName)
{
    CaptureStatus status;
    TempDir dir;
    // A name that does not exist and a folder that does. On some platforms opening a folder for
    // reading succeeds and only the read fails, yet both must give the same message.
    const wxString paths[] = {dir.File("missing.dat"), dir.Path()};
    for (const wxString& path : paths)
    {
        // One capture serves both paths, so it is emptied to leave only the line of the current
        // one.
        status.Clear();
        TimeSeriesData data;
        EXPECT_EQ(1, data.LoadFromDisk(path));
        EXPECT_EQ(std::vector<wxString>{"TimeSeriesExperiment - Couldn't open file \"" + path + "\" for reading."},
                  status.Lines());
    }
}

TEST(TimeSeriesData, ANameWithAControlCharacterIsRefused)
{
    CaptureStatus status;
    TempDir dir;
    const wxString path = dir.File("xor.dat");
    // The file must exist and be well formed; otherwise the load below could fail for another
    // reason than the name.
    ASSERT_TRUE(TempDir::Write(path, "2 1\n6\n0 0 1 1 0 1\n0 1 0 1 1 1\n0 1 1 0 1 0\n"));
    TimeSeriesData data;
    // Up to the NUL the name is that of a good file.
    EXPECT_EQ(1, data.LoadFromDisk(path + wxUniChar(0) + "x"));
    // The message shows the NUL as a backslash and a 0, so the "x" behind it stays visible.
    // Printed raw, it could end the text early and make the name look like the good one.
    EXPECT_EQ(std::vector<wxString>{"TimeSeriesExperiment - The data file name \"" + path +
                                    "\\0x\" holds a control character, not loaded."},
              status.Lines());
    EXPECT_EQ(0, data.GetSetLength());
}

// A file that stops half-way replaces the data set the experiment had by
// none: it cannot evaluate, its counts are 0 and a run is refused at its
// start with a message naming the file.
TEST(TimeSeriesData, AHalfReadFileLeavesTheExperimentUnableToEvaluate)
{
    CaptureStatus status;
    TempDir dir;
    wxString good = dir.File("good.dat"), half = dir.File("half.dat");
    // Three inputs and 6 items here, against 2 inputs and 8 items in the second file, so a
    // leftover count would show which file it came from.
    ASSERT_TRUE(TempDir::Write(good, "3 1\n6\n0 0 1 1 0 1\n0 1 0 1 1 0\n1 1 1 0 0 0\n0 1 1 0 1 1\n"));
    // Header and inputs are fine, the target line is cut short.
    ASSERT_TRUE(TempDir::Write(half, "2 1\n8\n0 0 1 1 0 1 1 1\n0 1 0 1 1 0 0 0\n0 1 1\n"));

    TimeSeriesExperiment experiment;
    Dummy robot;
    experiment.SetRobot(&robot);
    // The true argument loads the set without touching the evolution settings, so no line about
    // them gets into the status.
    ASSERT_EQ(0, experiment.LoadFromDisk(good, true));
    // Succeeds with the good set, which ties the later refusal to the second load and not to the
    // robot.
    ASSERT_EQ(0, experiment.InitRobot());

    EXPECT_EQ(1, experiment.LoadFromDisk(half, true));
    EXPECT_TRUE(status.Has(NOT_ENOUGH)) << status.Dump();
    // The good set is gone as well: a failed load does not fall back to the data that was there
    // before.
    EXPECT_FALSE(experiment.HasDataSet());
    EXPECT_EQ(0, experiment.GetNumSensorNeurons());
    EXPECT_EQ(0, experiment.GetNumOutputNeurons());
    // The name of the failed file is kept although its data is not, because InitRobot needs it for
    // its message.
    EXPECT_EQ(half, experiment.GetFileName());

    // Removes the loader's own message, so the next comparison sees only what InitRobot reports.
    status.Clear();
    EXPECT_EQ(TimeSeriesExperiment::NO_DATA_SET, experiment.InitRobot());
    EXPECT_EQ(std::vector<wxString>{"TimeSeriesExperiment - The data set \"" + half +
                                    "\" could not be loaded completely, so there is nothing to evaluate: "
                                    "correct the file or choose another one."},
              status.Lines());
    // Whatever calls the evaluation still makes, none of them reads data.
    EXPECT_EQ(0, experiment.InitEpoch(0));
    // Unlike InitEpoch, which still returns 0, both steps that would use an item return the same
    // code as InitRobot.
    EXPECT_EQ(TimeSeriesExperiment::NO_DATA_SET, experiment.ProcessNNOutput());
    EXPECT_EQ(TimeSeriesExperiment::NO_DATA_SET, experiment.SetNNInput());
    // A fixed value in place of a score; no target or output exists to compute one from.
    EXPECT_EQ(-1.0f, experiment.ComputeFitness());
    // The step between points is the plot width divided by the set length, which is 0 here, so no
    // point may be worked out.
    experiment.UpdatePlot(300);
    EXPECT_TRUE(experiment.GetOutputPoints(0).empty());
}

TEST(TimeSeriesData, AnExperimentWithoutADataSetRefusesToRun)
{
    CaptureStatus status;
    TimeSeriesExperiment experiment;
    Dummy robot;
    experiment.SetRobot(&robot);
    EXPECT_EQ(0, experiment.GetNumSensorNeurons());
    EXPECT_EQ(0, experiment.GetNumOutputNeurons());
    // The same code as after a failed load, but another message: with no file name to show, it
    // asks the user to choose a file.
    EXPECT_EQ(TimeSeriesExperiment::NO_DATA_SET, experiment.InitRobot());
    EXPECT_EQ(std::vector<wxString>{"TimeSeriesExperiment - No data set has been chosen: choose a data file "
                                    "(*.dat) with the experiment's configuration before starting."},
              status.Lines());
}
