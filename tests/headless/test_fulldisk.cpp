// Runs into a small file system that fills up on the way: the run ends with
// a fatal error and a failing exit status, even in quiet mode, and every
// population and individual file under its final name is complete.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include "ga/individual.h"
#include "ga/population.h"
#include "headless/headlessrunner.h"
#include "support/batchhelpers.h"
#include "support/fulldisk.h"
#include "support/tempdir.h"

using namespace batchtest;

namespace
{

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class FullDiskRunTest : public ::testing::Test
{
protected:
    // Runs `settings` quietly into the full disk, as `moravel-batch --quiet
    // FILE --output DIR` does; the exit status.
    int RunQuietly(const wxString& settings)
    {
        const wxString console = mConsole.File("console.txt");
        std::FILE* out = std::fopen(console.utf8_str(), "w");
        int status = -1;
        {
            HeadlessRunner runner(out);
            runner.SetQuiet(true);
            status = runner.RunSettings(settings, mDisk.Path());
        }
        std::fclose(out);
        mOutput = SplitLines(TempDir::Read(console));
        return status;
    }

    bool OutputHas(const std::string& line) const
    {
        return std::find(mOutput.begin(), mOutput.end(), line) != mOutput.end();
    }
    bool OutputHasLineStarting(const std::string& start) const
    {
        for (const std::string& line : mOutput)
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }
    std::string Dump() const
    {
        std::string all = "[" + mDisk.Method() + "]\n";
        for (const std::string& line : mOutput)
            all += line + "\n";
        return all;
    }

    // Every population and individual file under a final name loads; no
    // temporary file is left. Returns the number of population files.
    int ExpectCompleteFiles(const wxString& directory, unsigned short genomeLength)
    {
        int populations = 0;
        for (const std::string& name : Listing(directory))
        {
            const wxString path = directory + "/" + wxString::FromUTF8(name.c_str());
            EXPECT_EQ(std::string::npos, name.find(".part")) << name << "\n" << Dump();
            if (EndsWith(name, ".pop"))
            {
                std::unique_ptr<Population> population(Population::LoadFromDisk(path, genomeLength));
                EXPECT_TRUE(population) << name << " is not complete\n" << Dump();
                ++populations;
            }
            if (EndsWith(name, ".ind"))
            {
                std::unique_ptr<Individual> individual(Individual::LoadFromDisk(path, genomeLength));
                EXPECT_TRUE(individual) << name << " is not complete\n" << Dump();
            }
        }
        return populations;
    }

    TempDir mConsole;
    FullDisk mDisk;
    std::vector<std::string> mOutput;
};

TEST_F(FullDiskRunTest, APerceptronRunEndsWithAFatalErrorAndLeavesOnlyWholeFiles)
{
    TempDir settings;
    const wxString path = settings.File("long.iconf");
    ASSERT_TRUE(TempDir::Write(path, DummySettings(200)));
    // A population file of this run takes about 35 kB: a few generations fit.
    ASSERT_TRUE(mDisk.LeaveFree(150 * 1024));

    EXPECT_EQ(HeadlessRunner::EXIT_FAILED, RunQuietly(path)) << Dump();
    EXPECT_TRUE(OutputHasLineStarting("Fatal error")) << Dump();
    EXPECT_TRUE(OutputHas("moravel-batch: " + std::string(path.utf8_str()) + " -> " +
                          std::string(mDisk.Path().utf8_str()) + ": ended with a fatal error"))
        << Dump();
    // The reason reaches the quiet output as well.
    bool reason = false;
    for (const std::string& line : mOutput)
        reason = reason || (line.find("No space left on device") != std::string::npos &&
                            EndsWith(line, " Error code: 1"));
    EXPECT_TRUE(reason) << Dump();
    EXPECT_FALSE(OutputHas("Evolution finished.")) << "plain lines are left out in quiet mode\n" << Dump();

    const int populations = ExpectCompleteFiles(mDisk.Path(), DUMMY_GENOME_LENGTH);
    EXPECT_GE(populations, 2) << Dump();
    EXPECT_LT(populations, 200) << Dump();
}

TEST_F(FullDiskRunTest, ASpikingRunReportsTheGenomeLogItCouldNotWrite)
{
    const wxString source = MORAVEL_SOURCE_DIR;
    // The example's data file is named relative to the source folder.
    CurrentDirectory cwd(source);
    // Room for the run log, the settings, the first population, the run
    // state and the first generation log, and not for the genome logs of
    // that generation.
    ASSERT_TRUE(mDisk.LeaveFree(24 * 1024));

    EXPECT_EQ(HeadlessRunner::EXIT_FAILED, RunQuietly(source + "/data/examples/spiking-xor.iconf")) << Dump();
    EXPECT_TRUE(OutputHasLineStarting("SNN Genome Log - Error while writing file \"" +
                                      std::string(mDisk.Path().utf8_str()) + "/genome/population_0/genome_0_"))
        << Dump();
    EXPECT_TRUE(OutputHasLineStarting("Fatal error: couldn't write \"" + std::string(mDisk.Path().utf8_str()) +
                                      "/genome/population_0/genome_0_"))
        << Dump();
    EXPECT_TRUE(OutputHas("moravel-batch: " + std::string((source + "/data/examples/spiking-xor.iconf").utf8_str()) +
                          " -> " + std::string(mDisk.Path().utf8_str()) + ": ended with a fatal error"))
        << Dump();
    // The run ended in generation 0: no population after the first.
    EXPECT_FALSE(wxFileExists(mDisk.File("001.pop"))) << Dump();
    EXPECT_FALSE(wxFileExists(mDisk.File("best000.ind"))) << Dump();
    for (const wxString& directory : {mDisk.Path(), mDisk.File("genome/population_0")})
        for (const std::string& name : Listing(directory))
            EXPECT_EQ(std::string::npos, name.find(".part")) << name;
}

} // namespace
