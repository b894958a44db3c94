/*
 * Checks a population as owner of its individuals, as the place where operators meet pairs of
 * genomes, as a file and as the source of a log. Slots may be empty, and operators and saving have
 * to refuse those with an error. A file holds a header with size and generation, then one genome
 * line per slot; loading checks the header before the genomes and gives null with messages on the
 * first fault. For the log, the population tells its observers of a change, and the logger asks it
 * for the line to write.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ga/crossover.h"
#include "ga/igenoperator.h"
#include "ga/individual.h"
#include "ga/population.h"
#include "genomehelpers.h"
#include "support/capturestatus.h"
#include "support/fulldisk.h"
#include "support/tempdir.h"
#include "utils/logger.h"
#include "utils/randomtools.h"

namespace
{
TEST(PopulationModel, NewRandomPopulationHasLineageAndInitialStatistics)
{
    RandomTools::Init(3);
    Population population(12, 5, true, 40);
    EXPECT_EQ(12, population.GetSize());
    EXPECT_EQ(5, population.GetCurGeneration());
    EXPECT_EQ(0, population.GetCurIndividual());
    EXPECT_EQ(2, population.GetNumEpochs());
    EXPECT_EQ(0, population.GetInterrupted());
    EXPECT_EQ(nullptr, population.GetBestIndividual());
    EXPECT_EQ(0.0f, population.GetMaxFitness());
    EXPECT_EQ(0.0f, population.GetAvgFitness());
    EXPECT_EQ(10000000.0f, population.GetWorstFitness());
    for (unsigned short i = 0; i < 12; ++i)
    {
        const Genome* genome = population.GetIndividual(i)->GetGenome();
        EXPECT_EQ(40, genome->GetLength());
        // Each new genome carries the generation and the slot in which it was made.
        EXPECT_EQ(5, genome->GetPopulationNum());
        EXPECT_EQ(i, genome->GetIndividualNum());
    }
    // The genomes are drawn one after the other in slot order.
    RandomTools::Init(3);
    // Made with other lineage numbers than the population's genomes, which must not matter: the
    // bits depend on the generator and the length alone. Any extra draw in the constructor would
    // shift the second genome.
    Genome first(40, 0, 0);
    Genome second(40, 0, 0);
    EXPECT_EQ(BitsOf(first), BitsOf(*population.GetIndividual(0)->GetGenome()));
    EXPECT_EQ(BitsOf(second), BitsOf(*population.GetIndividual(1)->GetGenome()));
    EXPECT_EQ(nullptr, population.GetIndividual(12));
}

// Without random filling the slots start as null. Replacing an individual hands the old one back
// to the caller, who must delete it, while the one in the slot belongs to the population.
TEST(PopulationModel, EmptySlotsAndSetIndividualReleasingThePrevious)
{
    Population population(3, 0, false, 8);
    EXPECT_EQ((std::vector<Individual*>{nullptr, nullptr, nullptr}), population.GetIndividuals());

    Individual* first = new Individual(GenomeFromBits("1"));
    population.SetIndividual(1, first);
    EXPECT_EQ(first, population.GetIndividual(1));
    Individual* second = new Individual(GenomeFromBits("0"));
    population.SetIndividual(1, second);
    // The population no longer owns `first`: deleting it here must not lead
    // to a second deletion when the population goes.
    delete first;
    EXPECT_EQ((std::vector<Individual*>{nullptr, second, nullptr}), population.GetIndividuals());

    Individual stray(nullptr);
    // The object lives on the stack, so had the population kept it, it would later delete memory
    // that never came from new.
    population.SetIndividual(3, &stray);  // beyond the size: ignored
    population.SwapIndividuals(0, 1);
    EXPECT_EQ(second, population.GetIndividual(0));
    population.SetInterrupt(2);
    EXPECT_EQ(2, population.GetInterrupted());
}

// Records the genome pairs it is applied to, by the tags of the genomes.
class RecordingOperator : public IGenOperator
{
public:
    // The given result is what each call of Apply returns, so one class serves both as a working
    // and as a failing operator.
    explicit RecordingOperator(signed char result = 0) : mResult(result) {}
    signed char Apply(Genome* g1, Genome* g2) override
    {
        mPairs.push_back(std::make_pair(TagOf(*g1), TagOf(*g2)));
        return mResult;
    }
    GenOperatorType GetType() override { return MUTATION; }

    std::vector<std::pair<unsigned, unsigned>> mPairs;

private:
    signed char mResult;
};

// The genome in slot s carries the tag s, so a recorded pair directly names the two slots it came
// from.
std::unique_ptr<Population> TaggedPopulation(unsigned short size)
{
    std::unique_ptr<Population> population(new Population(size, 0, false, 16));
    for (unsigned short s = 0; s < size; ++s)
        population->SetIndividual(s, new Individual(TaggedGenome(s)));
    return population;
}

// Individuals are paired by neighbouring slots, 0 with 1 and 2 with 3. Slot 4 has no partner and
// is skipped without an error, and both operators see the same pairs.
TEST(PopulationOperators, OddSizeLeavesTheLastOut)
{
    std::unique_ptr<Population> population = TaggedPopulation(5);
    RecordingOperator a, b;
    IGenOperator* operators[] = {&a, &b};
    EXPECT_EQ(0, population->ApplyOperators(operators, 2));
    const std::vector<std::pair<unsigned, unsigned>> pairs{{0, 1}, {2, 3}};
    EXPECT_EQ(pairs, a.mPairs);
    EXPECT_EQ(pairs, b.mPairs);
}

// An operator's own result is passed on unchanged, and nothing runs after it: of three pairs the
// failing operator sees one, and the next operator sees none.
TEST(PopulationOperators, FirstFailureIsReturnedAtOnce)
{
    std::unique_ptr<Population> population = TaggedPopulation(6);
    RecordingOperator failing(7), later;
    IGenOperator* operators[] = {&failing, &later};
    EXPECT_EQ(7, population->ApplyOperators(operators, 2));
    EXPECT_EQ(1u, failing.mPairs.size());
    EXPECT_TRUE(later.mPairs.empty());

    Population holes(2, 0, false, 4);
    // Passes just the second operator, which returns 0, so the 1 comes from the population itself
    // on finding a pair of empty slots.
    EXPECT_EQ(1, holes.ApplyOperators(operators + 1, 1));
    // With no operators there is nothing to fail, even with empty slots and a null array.
    EXPECT_EQ(0, holes.ApplyOperators(nullptr, 0));
}

TEST(PopulationOperators, RealCrossoverChangesPairsInPlace)
{
    std::unique_ptr<Population> population = TaggedPopulation(2);
    Crossover crossover(1.0f);
    IGenOperator* operators[] = {&crossover};
    RandomTools::Init(8);
    // Stands for the draw by which crossover decides to act; the following draw is the point. The
    // tagged genomes already exist, so nothing else draws after the next seeding.
    RandomTools::Next();
    const unsigned short point = RandomTools::RandInt16(16);
    RandomTools::Init(8);
    ASSERT_EQ(0, population->ApplyOperators(operators, 1));
    // The temporary pointer frees the tagged genome at the end of the statement, once its bits
    // have been copied into the string.
    const std::string zero = BitsOf(*std::unique_ptr<Genome>(TaggedGenome(0)));
    const std::string one = BitsOf(*std::unique_ptr<Genome>(TaggedGenome(1)));
    EXPECT_EQ(zero.substr(0, point) + one.substr(point), BitsOf(*population->GetIndividual(0)->GetGenome()));
}

class PopulationFileTest : public ::testing::Test
{
protected:
    // The line must bring its own newline, as none is added between the copies.
    std::string GenomeLines(unsigned count, const std::string& line)
    {
        std::string text;
        for (unsigned i = 0; i < count; ++i)
            text += line;
        return text;
    }

    TempDir mDir;
    CaptureStatus mStatus;
};

// The header is the size and the generation; the genomes follow in slot order. The older file is
// longer than the new one, so leftovers would show at the end.
TEST_F(PopulationFileTest, SaveWritesHeaderAndGenomeLines)
{
    Population population(2, 9, false, 3);
    population.SetIndividual(0, new Individual(GenomeFromBits("101")));
    population.SetIndividual(1, new Individual(GenomeFromBits("011")));
    const wxString path = mDir.File("009.pop");
    ASSERT_TRUE(TempDir::Write(path, "an older, longer population file\n...\n"));
    ASSERT_EQ(0, population.SaveToDisk(path));
    EXPECT_EQ("2 9\n3 1 0 1 \n3 0 1 1 \n", TempDir::Read(path));
}

TEST_F(PopulationFileTest, RoundTrip)
{
    RandomTools::Init(21);
    Population original(60, 12, true, 120);
    const wxString path = mDir.File("012.pop");
    ASSERT_EQ(0, original.SaveToDisk(path));
    // The genome length is not in the header, so the caller states the one it expects and each
    // genome line is checked against it.
    std::unique_ptr<Population> loaded(Population::LoadFromDisk(path, 120));
    ASSERT_TRUE(loaded) << mStatus.Dump();
    EXPECT_EQ(60, loaded->GetSize());
    EXPECT_EQ(12, loaded->GetCurGeneration());
    for (unsigned short i = 0; i < 60; ++i)
    {
        const Genome* genome = loaded->GetIndividual(i)->GetGenome();
        EXPECT_EQ(BitsOf(*original.GetIndividual(i)->GetGenome()), BitsOf(*genome)) << "slot " << i;
        // As with a single individual, the lineage is not saved, and -1 stands for unknown.
        EXPECT_EQ(-1, genome->GetPopulationNum());
        EXPECT_EQ(-1, genome->GetIndividualNum());
    }
    EXPECT_TRUE(mStatus.Lines().empty());
}

// Loads text that SaveToDisk did not write, so an error made alike in saving and loading cannot
// hide as it could in a round trip. The last slot is checked to show that all 60 lines were read.
TEST_F(PopulationFileTest, HeaderSixtyTwelve)
{
    const wxString path = mDir.File("handmade.pop");
    ASSERT_TRUE(TempDir::Write(path, "60 12\n" + GenomeLines(60, "4 1 0 0 1 \n")));
    std::unique_ptr<Population> loaded(Population::LoadFromDisk(path, 4));
    ASSERT_TRUE(loaded) << mStatus.Dump();
    EXPECT_EQ(60, loaded->GetSize());
    EXPECT_EQ(12, loaded->GetCurGeneration());
    EXPECT_EQ("1001", BitsOf(*loaded->GetIndividual(59)->GetGenome()));
}

TEST_F(PopulationFileTest, SaveFailures)
{
    Population population(1, 0, true, 4);
    const wxString unwritable = mDir.File("no/such/dir.pop");
    EXPECT_EQ(1, population.SaveToDisk(unwritable));
    EXPECT_TRUE(mStatus.Has("Population - Couldn't open file \"" + unwritable + "\" for writing."));
    // A device is not replaced by a file.
    EXPECT_EQ(1, population.SaveToDisk("/dev/full"));
    EXPECT_TRUE(mStatus.Has("Population - Couldn't open file \"/dev/full\" for writing."));
    Population holes(2, 0, false, 4);
    EXPECT_EQ(1, holes.SaveToDisk(mDir.File("holes.pop")));
    EXPECT_TRUE(mStatus.Has("Population - Couldn't write file \"" + mDir.File("holes.pop") +
                            "\": an individual has no genome. Error code: 1"))
        << mStatus.Dump();
    // A save that finds an empty slot must not leave a partial file behind.
    EXPECT_FALSE(wxFileExists(mDir.File("holes.pop")));
}

TEST_F(PopulationFileTest, AFullDiskFailsTheSaveAndKeepsTheEarlierFile)
{
    FullDisk disk;
    const wxString path = disk.File("004.pop");
    RandomTools::Init(3);
    ASSERT_EQ(0, Population(60, 4, true, 200).SaveToDisk(path));
    // Kept for a byte-by-byte comparison after the failed save.
    const std::string earlier = TempDir::Read(path);
    // Room for part of a population: the save runs out of space half-way.
    ASSERT_TRUE(disk.LeaveFree(8192));
    // A genome line takes 405 bytes: 4 for "200 ", 2 for each bit and the newline. With the
    // header, 60 lines need 24,305 bytes, about three times the room left. These genomes are drawn
    // further along the sequence, so a mix of old and new lines would not match the saved text.
    EXPECT_EQ(1, Population(60, 4, true, 200).SaveToDisk(path));
    EXPECT_TRUE(mStatus.Has("Population - Error while writing file \"" + path +
                            "\": No space left on device. Error code: 1"))
        << mStatus.Dump();
    EXPECT_EQ(earlier, TempDir::Read(path));
    std::unique_ptr<Population> loaded(Population::LoadFromDisk(path, 200));
    ASSERT_TRUE(loaded) << mStatus.Dump();
    EXPECT_EQ(4, loaded->GetCurGeneration());
}

// Filling the slots does not make any individual the best one; until there is one, saving it fails
// and creates no file.
TEST_F(PopulationFileTest, SaveBestIndividualWithoutBestFails)
{
    Population population(2, 0, true, 4);
    EXPECT_EQ(1, population.SaveBestIndividual(mDir.File("best000.ind")));
    EXPECT_TRUE(mStatus.Has("Population - Couldn't save best individual, there is none."));
    EXPECT_FALSE(wxFileExists(mDir.File("best000.ind")));
}

// The texts must match to the letter. The first two come alone and concern the header; INVALID
// follows the message of the genome that could not be read.
const char* const NO_SIZE = "Population - Couldn't load, no size available.";
const char* const NO_GENERATION = "Population - Couldn't load, no generation number available.";
const char* const INVALID = "Population - Couldn't load population, are you sure this is a valid i population?";

// The name becomes part of the test's name, so it may hold letters, digits and underscores but no
// blanks. The messages are listed in the order in which they must appear.
struct BadFileCase
{
    const char* name;
    std::string content;
    std::vector<std::string> messages;
};

// Joins the file fixture with the parameter interface, so each table entry runs with a directory
// and a message list of its own.
class PopulationBadFileTest : public PopulationFileTest, public ::testing::WithParamInterface<BadFileCase>
{
};

TEST_P(PopulationBadFileTest, RefusedWithItsMessages)
{
    const BadFileCase& c = GetParam();
    const wxString path = mDir.File("bad.pop");
    ASSERT_TRUE(TempDir::Write(path, c.content));
    EXPECT_EQ(nullptr, Population::LoadFromDisk(path, 4));
    std::vector<wxString> expected(c.messages.begin(), c.messages.end());
    // Compares the whole list, so an additional message or a different order fails as well.
    EXPECT_EQ(expected, mStatus.Lines());
}

// A well-formed line for the length 4 that the test asks for, so a case using it fails for some
// other reason.
const std::string GOOD = "4 1 0 0 1 \n";

// Sizes from 1 to 65535 pass the header check, so "65536" is refused there, while "65535" gets as
// far as the missing second genome and reports it once, not for each missing line. A generation
// must be a whole number from start to end, which "12x" is not, and must fit in 16 bits as well.
// "4 1 0 0" announces four bits and brings three.
INSTANTIATE_TEST_SUITE_P(
    Table, PopulationBadFileTest,
    ::testing::Values(
        BadFileCase{"EmptyFile", "", {NO_SIZE}}, BadFileCase{"SizeZero", "0 12\n", {NO_SIZE}},
        BadFileCase{"SizeBeyondSixteenBits", "65536 0\n" + GOOD, {NO_SIZE}},
        BadFileCase{"HugeSize", "99999999999999999999999 0\n" + GOOD, {NO_SIZE}},
        BadFileCase{"SizeNotANumber", "sixty 12\n", {NO_SIZE}},
        BadFileCase{"NegativeSize", "-2 12\n" + GOOD + GOOD, {NO_SIZE}},
        BadFileCase{"NoGeneration", "2\n" + GOOD + GOOD, {NO_GENERATION}},
        BadFileCase{"GenerationNotANumber", "2 twelve\n" + GOOD + GOOD, {NO_GENERATION}},
        BadFileCase{"GenerationWithRubbish", "2 12x\n" + GOOD + GOOD, {NO_GENERATION}},
        BadFileCase{"NegativeGeneration", "2 -1\n" + GOOD + GOOD, {NO_GENERATION}},
        BadFileCase{"GenerationBeyondSixteenBits", "2 65536\n" + GOOD + GOOD, {NO_GENERATION}},
        BadFileCase{"WrongGenomeLength",
                    "2 0\n" + GOOD + "5 1 0 0 1 1 \n",
                    {"Genome - Genome length doesn't match current settings! (Current settings: 4, saved "
                     "population: 5.)",
                     INVALID}},
        BadFileCase{"TooFewGenomeLines",
                    "3 0\n" + GOOD + GOOD,
                    {"Genome - Couldn't read genome, no genome length available.", INVALID}},
        BadFileCase{"HugeSizeFewLines",
                    "65535 0\n" + GOOD,
                    {"Genome - Couldn't read genome, no genome length available.", INVALID}},
        BadFileCase{"ShortGenomeLine",
                    "2 0\n" + GOOD + "4 1 0 0 \n",
                    {"Genome - Couldn't read genome, not enough bit values available.", INVALID}}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

TEST_F(PopulationFileTest, MissingFileCannotBeOpened)
{
    const wxString path = mDir.File("absent.pop");
    EXPECT_EQ(nullptr, Population::LoadFromDisk(path, 4));
    EXPECT_EQ(std::vector<wxString>{"Population - Couldn't open file \"" + path + "\" for reading."}, mStatus.Lines());
}

// Three blanks stand between the numbers and one follows them; neither may be taken for an empty
// or faulty generation.
TEST_F(PopulationFileTest, GenerationFollowingSeveralBlanksIsRead)
{
    const wxString path = mDir.File("blanks.pop");
    ASSERT_TRUE(TempDir::Write(path, "1   7 \n" + GOOD));
    std::unique_ptr<Population> loaded(Population::LoadFromDisk(path, 4));
    ASSERT_TRUE(loaded) << mStatus.Dump();
    EXPECT_EQ(7, loaded->GetCurGeneration());
}

// The population is both what is observed and what the logger asks for its text. A line holds the
// current slot number followed by that individual's record: cycles, fitness per epoch, then the
// overall fitness.
TEST(PopulationLog, LegendAndOneLinePerNotification)
{
    TempDir dir;
    Population population(5, 3, true, 8);
    // This number appears in the legend as "#2" and matches the two columns each for cycles and
    // fitness.
    population.SetNumEpochs(2);
    Individual* three = population.GetIndividual(3);
    three->ResetEpochs(2);
    three->SetEpochResult(0, 400, 0.412f);
    three->SetEpochResult(1, 398, 0.398f);
    three->SetFitness(0.405f);

    const wxString path = dir.File("generation3.log");
    {
        Logger logger(path, &population);
        ASSERT_TRUE(population.AddObserver(&logger));
        // The slot has to be chosen and the change marked before notifying; the notification then
        // uses up the mark, so each further line needs a new SetChanged.
        population.SetCurIndividual(3);
        population.SetChanged();
        population.NotifyObservers();
        population.NotifyObservers();  // no change since: no line
        population.SetCurIndividual(4);
        population.SetChanged();
        population.NotifyObservers();
        // The population outlives the logger, so it has to forget it before the block ends, or it
        // would keep a pointer to a destroyed observer.
        population.DeleteObserver(&logger);
    }
    const std::string text = TempDir::Read(path);
    // Individual 4 has no results yet and is logged with zeros. The closing line carries a time,
    // so the comparison stops in front of it.
    const std::string body = "\nnumIndividual\tEpochCycles#2\tEpochFitness#2\tFitness\n"
                             "3 400 398 0.412 0.398 0.405\n"
                             "4 0 0 0.000 0.000 0.000\n"
                             "%Log ended at ";
    EXPECT_EQ(0u, text.find("%Log started at ")) << text;
    EXPECT_NE(std::string::npos, text.find(body)) << text;
}

}  // namespace
