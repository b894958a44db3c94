// Reading the fitness per generation back from a run's logs.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/runlogreader.h"
#include "support/tempdir.h"

namespace
{

const std::string START = "%Log started at Mon Dec 21 16:00:00 2026\nGen\tAvg\tMax\t%EndTime\n";
const std::string END = "%Log ended at Mon Dec 21 16:01:00 2026\n\n";

// The two values are passed as text so that a case can write one that is no number, such as
// "0.4x". Between the best value and the percent sign stays an empty column.
std::string Line(int generation, const char* average, const char* best)
{
    return std::to_string(generation) + "\t" + average + "\t" + best + "\t\t%\t16:00:01\n";
}

const std::string GENERATION_LOG_HEAD = "%Log started at Mon Dec 21 16:00:00 2026\n"
                                        "numIndividual\tEpochCycles#1\tEpochFitness#1\tFitness\n";

TEST(RunLogReader, ReadsTheLastLoggedRunWithTheWorstFromTheGenerationLogs)
{
    TempDir dir;
    // An earlier run in the same directory, the run itself (a generation
    // evaluated again after a resumption), and a run that logged nothing.
    ASSERT_TRUE(TempDir::Write(dir.File("evorun.log"),
                               START + Line(0, "0.100", "0.200") + Line(1, "0.150", "0.250") + END + START +
                                   Line(0, "0.412", "0.733") + Line(1, "0.500", "0.800") +
                                   Line(1, "0.520", "0.810") + "2\t0.600\t0.900\t\t%\t16:00:09\r\n" + END + START +
                                   END));
    // The lowest fitness of the three individuals, 0.125 of individual 1, is the worst value
    // expected for generation 0.
    ASSERT_TRUE(TempDir::Write(dir.File("generation0.log"),
                               GENERATION_LOG_HEAD + "0 13 0.700 0.700\n1 13 0.125 0.125\n2 13 0.300 0.300\n" + END));
    // Individual 1 evaluated again after a resumption: its later line counts.
    ASSERT_TRUE(TempDir::Write(dir.File("generation1.log"), GENERATION_LOG_HEAD +
                                                                "0 13 0.500 0.500\n1 13 0.050 0.050\n" + END +
                                                                GENERATION_LOG_HEAD + "1 13 0.250 0.250\n" + END));
    std::vector<FitnessRecord> records;
    wxString error;
    ASSERT_TRUE(ReadRunLog(dir.Path(), records, error)) << error;
    // Of six generation lines in three runs, three records remain: the first run is dropped, the
    // last one is passed over because it holds only its frame, and generation 1 counts once. The
    // line of generation 2 ends in CR LF and must still be read.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].generation, 0);
    EXPECT_FLOAT_EQ(records[0].average, 0.412f);
    EXPECT_FLOAT_EQ(records[0].best, 0.733f);
    EXPECT_FLOAT_EQ(records[0].worst, 0.125f);
    EXPECT_EQ(records[1].generation, 1);
    // The later of the two lines for generation 1 wins, so 0.810 replaces 0.800.
    EXPECT_FLOAT_EQ(records[1].best, 0.810f);
    // The 0.050 that individual 1 got first no longer counts. The minimum is taken over 0.500 and
    // 0.250.
    EXPECT_FLOAT_EQ(records[1].worst, 0.250f);
    EXPECT_EQ(records[2].generation, 2);
    EXPECT_FLOAT_EQ(records[2].best, 0.900f);
    // No generation log: a gap in the worst curve.
    EXPECT_TRUE(std::isnan(records[2].worst));
}

struct MalformedCase
{
    const char* name;
    // The word "EMPTY" asks for a file without any bytes, since an empty string already means that
    // no file is written.
    std::string evorun;       // empty: no file
    std::string generation0;  // empty: no file
    const char* where;        // what the message names
};

class MalformedRunLog : public ::testing::TestWithParam<MalformedCase>
{
};

TEST_P(MalformedRunLog, IsReportedWithItsFileAndLine)
{
    const MalformedCase& c = GetParam();
    TempDir dir;
    if (!c.evorun.empty())
    {
        ASSERT_TRUE(TempDir::Write(dir.File("evorun.log"), c.evorun == "EMPTY" ? std::string() : c.evorun));
    }
    if (!c.generation0.empty())
    {
        ASSERT_TRUE(TempDir::Write(dir.File("generation0.log"), c.generation0));
    }
    // The list starts with one record, so the check for an empty list proves that a failed read
    // clears what the caller passed in.
    std::vector<FitnessRecord> records{{0, 1.0f, 1.0f, 1.0f}};
    wxString error;
    EXPECT_FALSE(ReadRunLog(dir.Path(), records, error));
    EXPECT_TRUE(records.empty());
    // `where` is searched as a part of the message, so a case may stop at the colon after the line
    // number and leave the reason open.
    EXPECT_NE(error.Find(dir.Path() + "/" + c.where), wxNOT_FOUND) << error;
}

// A falling generation number is an error, while a repeated one is accepted, as the test above
// shows. The last argument turns each case name into a test name, so names must be unique and hold
// no blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedRunLog,
    ::testing::Values(
        MalformedCase{"NoFile", "", "", "evorun.log: cannot be read"},
        MalformedCase{"EmptyFile", "EMPTY", "", "evorun.log: no generation was logged"},
        MalformedCase{"OnlyTheFrame", START + END, "", "evorun.log: no generation was logged"},
        MalformedCase{"Garbage", START + Line(0, "0.1", "0.2") + "hello world\n", "", "evorun.log line 4:"},
        MalformedCase{"MissingField", START + "0\t0.412\t\t%\t16:00:01\n", "", "evorun.log line 3:"},
        MalformedCase{"ExtraField", START + "0\t0.4\t0.7\t0.9\t%\t16:00:01\n", "", "evorun.log line 3:"},
        MalformedCase{"NotANumber", START + Line(0, "0.4x", "0.7"), "", "evorun.log line 3:"},
        MalformedCase{"NegativeGeneration", START + Line(-1, "0.4", "0.7"), "", "evorun.log line 3:"},
        MalformedCase{"HugeGeneration", START + Line(70000, "0.4", "0.7"), "", "evorun.log line 3:"},
        MalformedCase{"GenerationsBackwards", START + Line(3, "0.4", "0.7") + Line(2, "0.4", "0.7"), "",
                      "evorun.log line 4: generation 2 follows generation 3"},
        MalformedCase{"BadGenerationLog", START + Line(0, "0.4", "0.7"), GENERATION_LOG_HEAD + "0 13 0.7 0.7\nx y\n",
                      "generation0.log line 4:"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(RunLogReader, RoundsAsTheLogsDo)
{
    EXPECT_FLOAT_EQ(AsLogged(0.73349f), 0.733f);
    EXPECT_FLOAT_EQ(AsLogged(0.7335001f), 0.734f);
    EXPECT_TRUE(std::isnan(AsLogged(std::nanf(""))));
}

} // namespace
