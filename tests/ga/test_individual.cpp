/*
 * Checks how an individual is saved, loaded, filled with epoch results and logged. Saving writes
 * one text line, the genome length followed by its bits, and loading checks that length against
 * the one the caller expects. Neither lineage nor fitness is part of the file, so a loaded
 * individual starts without them. Failures show up both as a result, 1 or a null pointer, and as a
 * status message, and the file tests look at both.
 */
#include <memory>

#include <gtest/gtest.h>
#include <wx/file.h>
#include <wx/textfile.h>

#include "ga/individual.h"
#include "genomehelpers.h"
#include "support/capturestatus.h"
#include "support/fulldisk.h"
#include "support/tempdir.h"
#include "utils/logger.h"

namespace
{
// Gives each test a directory for its files and gathers the status messages reported while it
// runs.
class IndividualFileTest : public ::testing::Test
{
protected:
    TempDir mDir;
    CaptureStatus mStatus;
};

TEST_F(IndividualFileTest, SaveWritesOneGenomeLineAndLoadReadsItBack)
{
    const wxString path = mDir.File("best000.ind");
    // Longer than the new line, so any part not replaced would remain visible behind it.
    ASSERT_TRUE(TempDir::Write(path, "old content that must go away\n"));
    Individual individual(GenomeFromBits("0110100", 3, 4));
    ASSERT_EQ(0, individual.SaveToDisk(path));
    EXPECT_EQ("7 0 1 1 0 1 0 0 \n", TempDir::Read(path));

    std::unique_ptr<Individual> loaded(Individual::LoadFromDisk(path, 7));
    ASSERT_TRUE(loaded) << mStatus.Dump();
    EXPECT_EQ("0110100", BitsOf(*loaded->GetGenome()));
    // The genome was made with the numbers 3 and 4; they are not in the file, and -1 marks them as
    // unknown.
    EXPECT_EQ(-1, loaded->GetGenome()->GetPopulationNum());
    EXPECT_EQ(-1, loaded->GetGenome()->GetIndividualNum());
    EXPECT_EQ(0.0f, loaded->GetFitness());
    EXPECT_TRUE(mStatus.Lines().empty());
}

TEST_F(IndividualFileTest, LoadReadsOnlyTheFirstLine)
{
    const wxString path = mDir.File("two.ind");
    ASSERT_TRUE(TempDir::Write(path, "3 1 1 0 \nthis is not a genome\n"));
    std::unique_ptr<Individual> loaded(Individual::LoadFromDisk(path, 3));
    ASSERT_TRUE(loaded);
    EXPECT_EQ("110", BitsOf(*loaded->GetGenome()));
}

TEST_F(IndividualFileTest, AFullDiskFailsTheSaveAndKeepsTheEarlierFile)
{
    FullDisk disk;
    const wxString path = disk.File("best003.ind");
    ASSERT_EQ(0, Individual(GenomeFromBits("0110")).SaveToDisk(path));
    ASSERT_TRUE(disk.LeaveFree(0));
    EXPECT_EQ(1, Individual(GenomeFromBits("1111")).SaveToDisk(path));
    EXPECT_TRUE(mStatus.Has("Individual - Error while writing file \"" + path +
                            "\": No space left on device. Error code: 1"))
        << mStatus.Dump();
    // The failed save must neither empty nor shorten the file that was there before.
    EXPECT_EQ("4 0 1 1 0 \n", TempDir::Read(path));
}

// Goes through the ways saving and loading can fail: a missing directory, a device, a missing
// file, a directory in place of a file, a wrong length, an empty file and an individual without a
// genome.
TEST_F(IndividualFileTest, Failures)
{
    Individual individual(GenomeFromBits("01"));
    const wxString unwritable = mDir.File("missing/dir/x.ind");
    EXPECT_EQ(1, individual.SaveToDisk(unwritable));
    EXPECT_TRUE(mStatus.Has("Individual - Couldn't open file \"" + unwritable + "\" for writing."));

    // A device is not replaced by a file.
    EXPECT_EQ(1, individual.SaveToDisk("/dev/full"));
    EXPECT_TRUE(mStatus.Has("Individual - Couldn't open file \"/dev/full\" for writing."));

    const wxString missing = mDir.File("nothing.ind");
    EXPECT_EQ(nullptr, Individual::LoadFromDisk(missing, 2));
    EXPECT_TRUE(mStatus.Has("Individual - Couldn't open file \"" + missing + "\" for reading."));
    EXPECT_EQ(nullptr, Individual::LoadFromDisk(mDir.Path(), 2));
    EXPECT_TRUE(mStatus.Has("Individual - Couldn't open file \"" + mDir.Path() + "\" for reading."));

    const wxString wrong = mDir.File("wrong.ind");
    ASSERT_TRUE(TempDir::Write(wrong, "3 1 0 1 \n"));
    // Drops the messages of the earlier failures, since the next check compares the complete list.
    mStatus.Clear();
    EXPECT_EQ(nullptr, Individual::LoadFromDisk(wrong, 2));
    EXPECT_EQ(std::vector<wxString>{"Genome - Genome length doesn't match current settings! (Current "
                                    "settings: 2, saved population: 3.)"},
              mStatus.Lines());

    const wxString empty = mDir.File("empty.ind");
    ASSERT_TRUE(TempDir::Write(empty, ""));
    EXPECT_EQ(nullptr, Individual::LoadFromDisk(empty, 2));
    EXPECT_TRUE(mStatus.Has("Genome - Couldn't read genome, no genome length available."));

    Individual noGenome(nullptr);
    EXPECT_EQ(1, noGenome.SaveToDisk(mDir.File("none.ind")));
}

TEST(IndividualData, StartsUnevaluatedAndRecordsEpochs)
{
    Individual individual(GenomeFromBits("1"));
    EXPECT_EQ(0.0f, individual.GetFitness());
    // The count starts at 2, but the arrays behind it do not exist until ResetEpochs makes them,
    // so code reading them has to expect null.
    EXPECT_EQ(2, individual.GetNumEpochs());
    EXPECT_EQ(nullptr, individual.GetEpochFitness());
    EXPECT_EQ(nullptr, individual.GetEpochCycles());

    individual.SetFitness(3.0f);
    individual.ResetEpochs(3);
    // ResetEpochs also clears the fitness of 3.0 set just before, so the fitness has to be set
    // after the reset.
    EXPECT_EQ(0.0f, individual.GetFitness());
    ASSERT_EQ(3, individual.GetNumEpochs());
    individual.SetEpochResult(1, 250, 0.75f);
    // Valid epochs are 0 to 2; index 3 is ignored instead of being written past the arrays.
    individual.SetEpochResult(3, 1, 1.0f);  // no such epoch
    EXPECT_EQ(0, individual.GetEpochCycles()[0]);
    EXPECT_EQ(250, individual.GetEpochCycles()[1]);
    EXPECT_EQ(0.75f, individual.GetEpochFitness()[1]);
    EXPECT_EQ(0.0f, individual.GetEpochFitness()[2]);
}

TEST(IndividualData, SetGenomeReplacesAndOwns)
{
    Individual individual(GenomeFromBits("1"));
    // Releasing the old genome without comparing the pointers would free the very one being set,
    // and the next line would read freed memory.
    individual.SetGenome(individual.GetGenome());  // same genome: kept
    EXPECT_EQ("1", BitsOf(*individual.GetGenome()));
    individual.SetGenome(GenomeFromBits("01"));
    EXPECT_EQ("01", BitsOf(*individual.GetGenome()));
}

// The second individual was never evaluated and has no epoch arrays; its record must still hold
// zeros for the default two epochs, so that the columns line up.
TEST(IndividualLog, WritesCyclesThenFitnessPerEpochThenTheMean)
{
    TempDir dir;
    Individual evaluated(GenomeFromBits("1"));
    evaluated.ResetEpochs(2);
    evaluated.SetEpochResult(0, 400, 0.412f);
    evaluated.SetEpochResult(1, 398, 0.398f);
    evaluated.SetFitness(0.405f);
    Individual fresh(GenomeFromBits("1"));

    // A loggable that writes nothing of its own, so the file shows just the records.
    struct Silent : ILoggable
    {
        void StartLog(Logger*) override {}
        void Log(Logger*) override {}
        void EndLog(Logger*) override {}
    } silent;
    const wxString path = dir.File("ind.log");
    {
        // The logger lives in a block of its own because the closing line is written when it goes,
        // and the file is read after that.
        Logger logger(path, &silent);
        evaluated.Log(&logger);
        fresh.Log(&logger);
    }
    const std::string text = TempDir::Read(path);
    EXPECT_NE(std::string::npos, text.find("\n400 398 0.412 0.398 0.405\n0 0 0.000 0.000 0.000\n%Log ended"))
        << text;
}

}  // namespace
