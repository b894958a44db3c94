/*
 * Exercises EvoModel, the driver that evolves a population on a worker thread, through its return
 * codes, its status lines and the files it writes. Most tests set a small number of generations,
 * start a run and then either wait for its end or pump events until a status line, a hook or an
 * end notice shows that the worker has reached a given point. Pause, Resume and Stop are then
 * called from the test's own thread, which plays the GUI thread. After a run the clean-up replaces
 * the population, so anything needed for a later comparison is copied first. The last tests save
 * and load the settings element.
 */
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ga/crossover.h"
#include "ga/genome.h"
#include "ga/individual.h"
#include "ga/mutation.h"
#include "nn/perceptron/perceptronfactory.h"
#include "support/roundtrip.h"
#include "support/scriptedprompt.h"
#include "test_evomodel_fixture.h"
#include "utils/prompt.h"
#include "utils/randomtools.h"

namespace
{
// Whether `text` has the form of `pattern`, in which '#' stands for one
// digit and '*' for one or more digits; every other character stands for itself.
bool LooksLike(const std::string& text, const std::string& pattern)
{
    // Index of the next unread character of `text`; the loop consumes it from left to right and
    // never goes back. A '*' therefore takes the whole run of digits, and a '#' directly after a
    // '*' could not match. For example "12.345" fits "*.###": '*' takes "12", '.' itself, and each
    // '#' one of "345".
    size_t t = 0;
    for (char p : pattern)
    {
        if (p == '#' || p == '*')
        {
            // The cast matters because isdigit is undefined for negative values, which a plain
            // char outside ASCII can have.
            if (t >= text.size() || !isdigit((unsigned char)text[t]))
                return false;
            ++t;
            while (p == '*' && t < text.size() && isdigit((unsigned char)text[t]))
                ++t;
        }
        else if (t >= text.size() || text[t++] != p)
        {
            return false;
        }
    }
    // Text left over after the pattern is a mismatch, so "1.2345" does not fit "*.###".
    return t == text.size();
}

// Copies the genome into a string of '0' and '1', so that it can still be compared after the
// population that held it has been replaced.
std::string Bits(const Genome& genome)
{
    std::string bits;
    for (unsigned short i = 0; i < genome.GetLength(); ++i)
        bits += genome.GetValue(i) ? '1' : '0';
    return bits;
}

// The genome lines of a population file.
std::vector<std::string> GenomeLines(const wxString& path)
{
    std::vector<std::string> lines = SplitLines(TempDir::Read(path));
    // Erasing begin() of an empty vector is undefined, so the first line, which holds no genome,
    // is dropped only if there is one.
    if (!lines.empty())
        lines.erase(lines.begin());
    return lines;
}

TEST_F(EvoModelTest, ConstructionDefaultsAndTheCurrentDriver)
{
    EXPECT_EQ(evo.get(), EvoModel::GetCurrentEvoModel());
    EvoModel fresh(settings.get());
    // Constructing a model makes it the current one, so `fresh` takes over from the fixture's
    // `evo`.
    EXPECT_EQ(&fresh, EvoModel::GetCurrentEvoModel());
    EXPECT_EQ(NORMAL, fresh.GetEvoMode());
    EXPECT_EQ(200, fresh.GetNumGenerations());
    EXPECT_EQ(2, fresh.GetNumEpochs());
    EXPECT_EQ(40u, fresh.GetLifetime());
    EXPECT_EQ(100u, fresh.GetCycleTime());
    // This one must be an ASSERT: the genome length check below reads individual 0.
    ASSERT_EQ(60, fresh.GetPopulation()->GetSize());
    EXPECT_EQ(0, fresh.GetPopulation()->GetCurGeneration());
    // 4 outputs x (8 inputs + 1) weights of 6 bits.
    EXPECT_EQ(216, fresh.GetPopulation()->GetIndividual(0)->GetGenome()->GetLength());
    ASSERT_EQ(2, fresh.GetNumGenOperators());
    EXPECT_EQ(CROSSOVER, fresh.GetGenOperator(0)->GetType());
    EXPECT_FLOAT_EQ(0.1f, static_cast<Crossover*>(fresh.GetGenOperator(0))->GetRate());
    EXPECT_EQ(MUTATION, fresh.GetGenOperator(1)->GetType());
    EXPECT_FLOAT_EQ(0.05f, static_cast<Mutation*>(fresh.GetGenOperator(1))->GetRate());
    EXPECT_EQ(NN_PERCEPTRON, fresh.GetNNFactory()->GetType());
    EXPECT_FALSE(fresh.IsRunning());
    EXPECT_FALSE(fresh.IsPaused());
}

TEST_F(EvoModelTest, ZeroGenerationsSaveTheStartAndFinishAtOnce)
{
    // With nothing to evaluate, the run still saves its start population as 000.pop but opens no
    // generation log.
    evo->SetNumGenerations(0);
    RunToEnd();
    EXPECT_TRUE(Exists("000.pop"));
    EXPECT_FALSE(Exists("generation0.log"));
    EXPECT_GE(robot->disconnects.load(), 1);
    EXPECT_TRUE(status.Has("Evolution finished.")) << status.Dump();
    EXPECT_EQ(1, listener.stopped);
    EXPECT_FALSE(evo->IsRunning());
}

TEST_F(EvoModelTest, OneGenerationWritesItsFilesAndARunLogLine)
{
    // File numbers follow the generation: evaluating generation 0 writes generation0.log and
    // best000.ind, and the population bred from it is 001.pop. That one is saved but not
    // evaluated.
    evo->SetNumGenerations(1);
    RunToEnd();
    EXPECT_TRUE(Exists("000.pop"));
    EXPECT_TRUE(Exists("generation0.log"));
    EXPECT_TRUE(Exists("best000.ind"));
    EXPECT_TRUE(Exists("001.pop"));
    EXPECT_FALSE(Exists("002.pop"));

    const std::vector<std::string> run = SplitLines(TempDir::Read(Out("evorun.log")));
    // Start line, column heading, one record, end line, and the empty string that follows the last
    // newline. The ASSERT protects the indexing below.
    ASSERT_EQ(5u, run.size()) << TempDir::Read(Out("evorun.log"));
    // rfind with position 0 can only match at the very beginning, so this is a "starts with" test.
    EXPECT_EQ(0u, run[0].rfind("%Log started at ", 0));
    EXPECT_EQ("Gen\tAvg\tMax\t%EndTime", run[1]);
    // Two tabs stand between the maximum and the '%'. A fitting record is
    // "0\t1.234\t2.345\t\t%\t12:34:56", with the tabs written as \t.
    EXPECT_TRUE(LooksLike(run[2], "0\t*.###\t*.###\t\t%\t##:##:##")) << run[2];
    EXPECT_EQ(0u, run[3].rfind("%Log ended at ", 0));
    EXPECT_EQ("", run[4]);

    // One record per individual in the generation log.
    const std::vector<std::string> generation = SplitLines(TempDir::Read(Out("generation0.log")));
    int records = 0;
    // Each match adds 1 and each mismatch 0, so headings and blank lines do not disturb the count.
    // The "10 10" in the pattern is literal text.
    for (const std::string& line : generation)
        records += LooksLike(line, "# 10 10 *.### *.### *.###");
    EXPECT_EQ(6, records) << TempDir::Read(Out("generation0.log"));

    // The finishing lines, then the window's clean-up.
    const int started = IndexOf("Starting evaluation of generation 0.");
    const int creating = IndexOf("Evaluation done, creating next population.");
    const int finished = IndexOf("Evolution finished.");
    const int fresh = IndexOf("Created new population of 6 individuals.");
    const int stopped = IndexOf("Stopped evolution.");
    // Checking only the first index against 0 is enough: each later one must be larger than the
    // one before, so a missing line breaks the chain.
    EXPECT_GE(started, 0) << status.Dump();
    EXPECT_LT(started, creating);
    EXPECT_LT(creating, finished);
    EXPECT_LT(finished, fresh);
    EXPECT_LT(fresh, stopped);
    EXPECT_TRUE(status.Contains("Average fitness: ")) << status.Dump();
    // After the clean-up a new evolution starts from a random generation 0.
    EXPECT_EQ(0, evo->GetPopulation()->GetCurGeneration());
}

TEST_F(EvoModelTest, ALoadedLaterGenerationContinuesFromItsNumber)
{
    // Six individuals labelled as generation 5, with the genome length the current factory asks
    // for; another length would be refused on loading.
    Population saved(6, 5, true, evo->GetNNFactory()->GetGenomeLength());
    ASSERT_EQ(0, saved.SaveToDisk(Out("start.pop")));
    ASSERT_EQ(0, evo->LoadPopulation(Out("start.pop")));
    EXPECT_TRUE(status.Has("EvoModel - Loaded generation 5 (6 individuals)."));
    // The number of generations is where the run ends, not how many it adds: starting at 5 with a
    // limit of 6, only generation 5 is evaluated and 006.pop is the last file.
    evo->SetNumGenerations(6);
    RunToEnd();
    EXPECT_FALSE(Exists("000.pop"));
    EXPECT_FALSE(Exists("generation0.log"));
    EXPECT_TRUE(Exists("generation5.log"));
    EXPECT_TRUE(Exists("best005.ind"));
    EXPECT_TRUE(Exists("006.pop"));
    EXPECT_GE(IndexOf("Starting evaluation of generation 5."), 0) << status.Dump();
}

TEST_F(EvoModelTest, EveryNewPopulationHoldsOneExactCopyOfThePreviousBest)
{
    // Without this the clean-up after the run would put a new random population in place of the
    // final one, which is inspected in memory below. The test calls CleanUp itself at the end.
    listener.cleanUp = false;
    evo->SetNumGenerations(3);
    RunToEnd();
    for (int g = 0; g < 3; ++g)
    {
        SCOPED_TRACE("generation " + std::to_string(g + 1));
        // Loading checks that the file is a usable individual of 216 bits before its first line is
        // taken as the genome text.
        std::unique_ptr<Individual> best(Individual::LoadFromDisk(Out(wxString::Format("best%03d.ind", g)), 216));
        ASSERT_TRUE(best);
        const std::string bestLine = SplitLines(TempDir::Read(Out(wxString::Format("best%03d.ind", g))))[0];
        // The best of generation g is searched for in population g + 1, for example best000.ind in
        // 001.pop. Zero copies would mean that the best was lost, two that it took the place of
        // more than one child.
        int copies = 0;
        for (const std::string& line : GenomeLines(Out(wxString::Format("%03d.pop", g + 1))))
            copies += line == bestLine;
        EXPECT_EQ(1, copies);
    }
    // In memory: the elite carries the lineage of the child it replaced, so
    // the lineage numbers still name every child of the parents once.
    Population* last = evo->GetPopulation();
    ASSERT_EQ(3, last->GetCurGeneration());
    std::set<short> children;
    for (unsigned short i = 0; i < last->GetSize(); ++i)
    {
        const Genome* genome = last->GetIndividual(i)->GetGenome();
        // Genomes carry the number of the generation they were bred from, so those of generation 3
        // say 2, the copied best included.
        EXPECT_EQ(2, genome->GetPopulationNum());
        children.insert(genome->GetIndividualNum());
    }
    // Six insertions can only give all six numbers if none occurs twice; a duplicate would leave a
    // gap in the set.
    EXPECT_EQ((std::set<short>{0, 1, 2, 3, 4, 5}), children);
    evo->CleanUp();
}

TEST_F(EvoModelTest, PauseKeepsThePositionAndResumeContinuesTheRun)
{
    listener.cleanUp = true;
    evo->SetNumGenerations(1);
    // The fourth individual (index 3) waits in its first epoch until the
    // driver is paused.
    std::atomic<bool> reached{false};
    // Epochs are counted from 1 over all individuals, two for each: 1 and 2 belong to individual
    // 0, 3 and 4 to individual 1, 5 and 6 to individual 2, so 7 is the first epoch of individual
    // 3.
    experiment->onEpoch = [&](int epoch) {
        if (epoch != 7)
            return;
        reached = true;
        // Holds the epoch open until Pause makes ContinueRun return false. Without the wait the
        // worker could be at a later individual by the time the test pauses it, and the position
        // checked below would depend on timing.
        while (EvoModel::GetCurrentEvoModel()->ContinueRun())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ASSERT_EQ(0, evo->Start());
    // A second Start is refused with -1 while the first job is running.
    ASSERT_EQ(-1, evo->Start());
    ASSERT_TRUE(PumpUntil([&] { return reached.load(); }));
    // Fetched before pausing, to show later that the paused run still has the same population
    // object.
    Population* population = evo->GetPopulation();
    ASSERT_EQ(0, evo->Pause());
    EXPECT_TRUE(evo->IsPaused());
    EXPECT_FALSE(evo->IsRunning());
    EXPECT_EQ(3, population->GetCurIndividual());
    EXPECT_GE(robot->disconnects.load(), 1);
    // The interrupted worker's end notice changes nothing while paused.
    ASSERT_TRUE(PumpUntil([&] { return listener.stopped == 1; }));
    EXPECT_EQ(population, evo->GetPopulation());
    EXPECT_FALSE(status.Has("Stopped evolution."));
    EXPECT_FALSE(status.Has("Evolution finished."));
    // Pausing a run that is already paused has no worker to interrupt and returns 1.
    EXPECT_EQ(1, evo->Pause());

    ASSERT_EQ(0, evo->Resume());
    EXPECT_FALSE(evo->IsPaused());
    ASSERT_TRUE(PumpUntil([&] { return listener.stopped == 2; })) << status.Dump();
    EXPECT_TRUE(status.Has("Resuming evaluation from individual 3")) << status.Dump();
    EXPECT_TRUE(status.Has("Evolution finished."));

    const std::string run = TempDir::Read(Out("evorun.log"));
    // Two workers took part, but the run log is opened and closed once: a pause neither ends it
    // nor starts a new one.
    EXPECT_EQ(1, CountOf(run, "%Log started at")) << run;
    EXPECT_EQ(1, CountOf(run, "%Log ended at")) << run;
    // The generation log has the first three records in one block and the
    // other three in the block of the resumed evaluation.
    const std::string generation = TempDir::Read(Out("generation0.log"));
    EXPECT_EQ(2, CountOf(generation, "%Log started at"));
    double sum = 0;
    int records = 0;
    for (const std::string& line : SplitLines(generation))
    {
        // Only records begin with a digit; headings, "%Log" lines and blank lines are passed over.
        if (line.empty() || !isdigit((unsigned char)line[0]))
            continue;
        // `records` doubles as the expected index, so the records must run from 0 to 5 across both
        // blocks, with individual 3 neither repeated nor left out.
        EXPECT_EQ(std::to_string(records) + " ", line.substr(0, 2));
        // The text after the last space is the last column, the value that the run log averages.
        sum += std::stod(line.substr(line.rfind(' ') + 1));
        ++records;
    }
    EXPECT_EQ(6, records);
    // The average of the run log is taken over all six individuals.
    const std::vector<std::string> lines = SplitLines(run);
    ASSERT_GE(lines.size(), 3u);
    // Skips the "0" and the tab of the generation column; stod then stops by itself at the tab
    // after the average.
    const double average = std::stod(lines[2].substr(2));
    // The logs show three decimals, so the average of the printed values can differ slightly from
    // the printed average. The tolerance of 0.002 covers that rounding.
    EXPECT_NEAR(sum / 6, average, 0.002);
}

TEST_F(EvoModelTest, StopWhilePausedCleansUpTheRun)
{
    evo->SetNumGenerations(1);
    std::atomic<bool> reached{false};
    experiment->onEpoch = [&](int epoch) {
        // Epoch 3 is the first one of individual 1, so the pause leaves the run at a position
        // other than 0, and the reset to 0 checked below means something.
        if (epoch != 3)
            return;
        reached = true;
        while (EvoModel::GetCurrentEvoModel()->ContinueRun())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ASSERT_EQ(0, evo->Start());
    ASSERT_TRUE(PumpUntil([&] { return reached.load(); }));
    ASSERT_EQ(0, evo->Pause());
    ASSERT_TRUE(PumpUntil([&] { return listener.stopped == 1; }));
    // Taken as text, since stopping replaces the population. Clearing the status afterwards lets
    // the test compare the complete list of lines that Stop causes.
    const std::string before = Bits(*evo->GetPopulation()->GetIndividual(0)->GetGenome());
    status.Clear();

    EXPECT_EQ(0, evo->Stop());
    EXPECT_FALSE(evo->IsPaused());
    // Stopping a paused run delivers an end notice of its own, after the one from the pause.
    ASSERT_TRUE(PumpUntil([&] { return listener.stopped == 2; }));
    EXPECT_EQ((std::vector<wxString>{"Created new population of 6 individuals.", "Stopped evolution."}),
              status.Lines());
    // The new population is random, and two random genomes of 216 bits are practically never
    // equal.
    EXPECT_NE(before, Bits(*evo->GetPopulation()->GetIndividual(0)->GetGenome()));
    EXPECT_EQ(0, evo->GetPopulation()->GetCurIndividual());
    // The log left open by the pause is closed by the stop.
    EXPECT_EQ(1, CountOf(TempDir::Read(Out("evorun.log")), "%Log ended at"));
    EXPECT_EQ(0, evo->CountObservers());
}

TEST_F(EvoModelTest, StopEndsARunningJob)
{
    // Far more generations than can pass before Stop is called; 100.pop would exist only if the
    // run had reached its regular end.
    evo->SetNumGenerations(100);
    std::atomic<bool> reached{false};
    // Unlike the hooks of the pause tests this one does not hold the worker, so Stop meets a job
    // in full motion.
    experiment->onEpoch = [&](int epoch) {
        if (epoch == 2)
            reached = true;
    };
    ASSERT_EQ(0, evo->Start());
    ASSERT_TRUE(PumpUntil([&] { return reached.load(); }));
    EXPECT_EQ(0, evo->Stop());
    EXPECT_GE(robot->disconnects.load(), 1);
    ASSERT_TRUE(PumpUntil([&] { return listener.stopped == 1; }));
    EXPECT_FALSE(evo->IsRunning());
    EXPECT_FALSE(status.Has("Evolution finished."));
    EXPECT_TRUE(status.Has("Stopped evolution."));
    EXPECT_FALSE(Exists("100.pop"));
}

TEST_F(EvoModelTest, StoppingAnswersTheQuestionTheWorkerIsWaitingFor)
{
    // The GUI thread never gets round to showing the reconnect question:
    // it is busy stopping the worker.
    ScriptedPrompt prompt;
    std::atomic<int> asked{0};
    std::vector<std::function<void()>> shown;
    std::mutex shownMutex;
    // Stores the tasks instead of running them, which leaves the worker waiting for an answer that
    // nobody gives. It is called from the worker, hence the mutex and the atomic counter; the
    // counter goes up last, so a count of 1 means the task is stored.
    SetPromptDispatcher([&](std::function<void()> task) {
        std::lock_guard<std::mutex> lock(shownMutex);
        shown.push_back(task);
        ++asked;
    });
    // Makes connecting fail, which leads the worker to ask whether to try again.
    robot->connectResult = 5;
    ASSERT_EQ(0, evo->Start());
    ASSERT_TRUE(PumpUntil([&] { return asked.load() == 1; }));
    // Stop has to answer the open question itself. If it only waited for the worker, both threads
    // would wait for each other: the worker for the answer, this thread for the worker.
    EXPECT_EQ(0, evo->Stop());
    // The dispatcher refers to local variables of this test and must not outlive them.
    SetPromptDispatcher(nullptr);
    // The question got its cancel answer (No): no retry, the run ended.
    EXPECT_EQ(1, robot->connects.load());
    EXPECT_TRUE(status.Has("Fatal error: couldn't initialize robot. Error code: 5")) << status.Dump();
    ASSERT_TRUE(PumpUntil([&] { return listener.stopped == 1; }));
    // The task the GUI thread runs late finds the question answered.
    for (const std::function<void()>& task : shown)
        task();
    EXPECT_TRUE(prompt.Asked().empty());
}

TEST_F(EvoModelTest, AnUnwritableOutputDirectoryEndsTheRunWithTheFatalMessage)
{
    // Neither directory of this path is created, so opening a file in it fails with the system
    // message for a missing path.
    const wxString missing = dir.File("missing/deeper");
    settings->SetOutputDirectory(missing);
    // The run log is the first file of a run: it cannot be opened.
    const wxString fatal = "Fatal error: couldn't write \"" + missing +
                           "/evorun.log\" (No such file or directory). Error code: 1";
    RunToEnd();
    EXPECT_TRUE(status.Has(fatal)) << status.Dump();
    EXPECT_FALSE(status.Contains("000.pop"));
    EXPECT_FALSE(status.Has("Evolution finished."));
    EXPECT_TRUE(status.Has("Stopped evolution."));
    EXPECT_FALSE(evo->IsRunning());

    // A population of a later generation makes no initial save; the run
    // ends just the same, before any evaluation.
    Population saved(6, 4, true, 216);
    // The start file goes to the fixture's own directory, which exists; only the output directory
    // of the settings is unusable.
    ASSERT_EQ(0, saved.SaveToDisk(Out("start.pop")));
    ASSERT_EQ(0, evo->LoadPopulation(Out("start.pop")));
    status.Clear();
    RunToEnd();
    EXPECT_TRUE(status.Has(fatal)) << status.Dump();
    EXPECT_FALSE(status.Contains("Starting evaluation")) << status.Dump();
}

TEST_F(EvoModelTest, AnUnusablePopulationFileIsRefusedAndChangesNothing)
{
    // A valid population file whose genomes have 100 bits instead of the 216 the network needs.
    // With the unreadable file and the one that is never written, this makes three different
    // reasons to refuse.
    Population shorter(6, 0, true, 100);
    ASSERT_EQ(0, shorter.SaveToDisk(Out("short.pop")));
    ASSERT_TRUE(TempDir::Write(Out("garbage.pop"), "this is\nno population\n"));
    Population* current = evo->GetPopulation();
    const std::string bits = Bits(*current->GetIndividual(0)->GetGenome());
    const char* files[] = {"short.pop", "garbage.pop", "missing.pop"};
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        EXPECT_EQ(1, evo->LoadPopulation(Out(file)));
        wxString path = Out(file);
        EXPECT_EQ(1, evo->TestPopulation(path));
        // The same pointer shows that the population was not replaced, and the same bits show that
        // it was not overwritten in place.
        EXPECT_EQ(current, evo->GetPopulation());
        EXPECT_EQ(bits, Bits(*evo->GetPopulation()->GetIndividual(0)->GetGenome()));
        EXPECT_EQ(nullptr, evo->GetTestPopulation());
        EXPECT_FALSE(evo->IsRunning());
    }
}

TEST_F(EvoModelTest, TheSameSeedAndStartReproduceTheRunByteForByte)
{
    Population start(6, 0, true, 216);
    ASSERT_EQ(0, start.SaveToDisk(Out("start.pop")));
    TempDir second;
    const wxString dirs[] = {dir.Path(), second.Path()};
    for (const wxString& out : dirs)
    {
        settings->SetOutputDirectory(out);
        // The clean-up of the previous pass replaced the population, so the start file is loaded
        // again each time. It is read from the first directory in both passes; only the output
        // goes elsewhere.
        ASSERT_EQ(0, evo->LoadPopulation(Out("start.pop")));
        evo->SetNumGenerations(2);
        // Set again before each run so that both begin at the same point of the random sequence.
        evo->SetSeed(99);
        RunToEnd();
    }
    // Dates and times aside.
    const auto strip = [](const std::string& text, bool timeColumn) {
        std::string kept;
        for (std::string line : SplitLines(text))
        {
            if (line.rfind("%Log", 0) == 0)
                continue;
            if (timeColumn && line.find("\t%\t") != std::string::npos)
                line = line.substr(0, line.find("\t%\t"));
            kept += line + "\n";
        }
        return kept;
    };
    const char* files[] = {"000.pop", "001.pop", "002.pop", "best000.ind", "best001.ind",
                           "generation0.log", "generation1.log", "evorun.log"};
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        const std::string a = TempDir::Read(dir.File(file));
        const std::string b = TempDir::Read(second.File(file));
        // Without this check two files that could not be read would count as equal.
        ASSERT_FALSE(a.empty());
        const bool logFile = std::string(file).find(".log") != std::string::npos;
        if (logFile)
            EXPECT_EQ(strip(a, true), strip(b, true));
        else
            EXPECT_EQ(a, b);
    }
    // The runs really evolved: the fitness values differ between individuals.
    EXPECT_NE(TempDir::Read(dir.File("001.pop")), TempDir::Read(dir.File("000.pop")));
}

TEST_F(EvoModelTest, TheStartPopulationIsDrawnFromTheSeedAndALoadedOneIsKept)
{
    // No evolution is needed here: 000.pop is the population as drawn at the start.
    evo->SetNumGenerations(0);
    evo->SetSeed(42);
    TempDir again;
    // Two runs with one seed, the GUI thread's random numbers drawn
    // differently before each: the same generation-0 population.
    for (const wxString& out : {dir.Path(), again.Path()})
    {
        // Moves the GUI thread's random sequence on, and NewPopulation draws from a different
        // place in each pass. Equal files therefore show that the run draws its start population
        // from the seed and not from what NewPopulation left in memory.
        RandomTools::Next();
        evo->NewPopulation(6);
        EXPECT_TRUE(evo->DrawsPopulationAtStart());
        settings->SetOutputDirectory(out);
        RunToEnd();
    }
    const std::string drawn = TempDir::Read(Out("000.pop"));
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn, TempDir::Read(again.File("000.pop")));
    // Another seed, another population.
    TempDir other;
    // NewPopulation is not needed again: the clean-up of the last run has already left the model
    // drawing its own start population.
    evo->SetSeed(43);
    settings->SetOutputDirectory(other.Path());
    RunToEnd();
    EXPECT_NE(drawn, TempDir::Read(other.File("000.pop")));

    // A population the user loads runs as loaded.
    Population loaded(6, 0, true, 216);
    ASSERT_EQ(0, loaded.SaveToDisk(other.File("mine.pop")));
    ASSERT_EQ(0, evo->LoadPopulation(other.File("mine.pop")));
    EXPECT_FALSE(evo->DrawsPopulationAtStart());
    TempDir kept;
    settings->SetOutputDirectory(kept.Path());
    RunToEnd();
    EXPECT_EQ(TempDir::Read(other.File("mine.pop")), TempDir::Read(kept.File("000.pop")));
    // The clean-up after the run gives a random population again.
    EXPECT_TRUE(evo->DrawsPopulationAtStart());
}

TEST_F(EvoModelTest, APopulationTestRunsUntilStopped)
{
    Population saved(3, 2, true, 216);
    ASSERT_EQ(0, saved.SaveToDisk(Out("test.pop")));
    wxString path = Out("test.pop");
    ASSERT_EQ(0, evo->TestPopulation(path));
    EXPECT_TRUE(status.Has("EvoModel - Loaded generation 2 (3 individuals) for testing."));
    // At two epochs for each evaluation, six epochs make three evaluations, enough for "Individual
    // 1" to appear if the test moved on through the population.
    ASSERT_TRUE(PumpUntil([&] { return experiment->epochsStarted >= 6; }));
    EXPECT_NE(nullptr, evo->GetTestPopulation());
    EXPECT_EQ(0, evo->Stop());
    ASSERT_TRUE(PumpUntil([&] { return listener.stopped == 1; }));
    EXPECT_EQ(nullptr, evo->GetTestPopulation());
    EXPECT_TRUE(status.Has("Starting population test."));
    // The same individual again and again, without anybody moving on.
    EXPECT_FALSE(status.Has("Individual 1"));
    EXPECT_TRUE(status.Has("Individual 0"));
    EXPECT_FALSE(Exists("000.pop"));
    // The next Run evolves again.
    evo->SetNumGenerations(0);
    RunToEnd();
    EXPECT_TRUE(status.Has("Evolution finished."));
}

TEST_F(EvoModelTest, AnIndividualTestRepeatsUntilStoppedAndReportsTheStatistics)
{
    std::unique_ptr<Individual> saved(new Individual(new Genome(216, 0, 0)));
    ASSERT_EQ(0, saved->SaveToDisk(Out("test.ind")));
    Individual* individual = Individual::LoadFromDisk(Out("test.ind"), 216);
    ASSERT_TRUE(individual);
    ASSERT_EQ(0, evo->TestIndividual(individual));
    // Waiting for the third test ensures that the first two, whose network logs are checked below,
    // have had their turn.
    ASSERT_TRUE(PumpUntil([&] { return status.Has("Test 3"); }));
    // One epoch per test while the test runs.
    EXPECT_EQ(1, evo->GetNumEpochs());
    EXPECT_EQ(0, evo->Stop());
    ASSERT_TRUE(PumpUntil([&] { return listener.stopped == 1; }));
    EXPECT_EQ(2, evo->GetNumEpochs());
    EXPECT_TRUE(status.Has("Starting individual test."));
    EXPECT_TRUE(Exists("neural01.log"));
    EXPECT_TRUE(Exists("neural02.log"));
    EXPECT_TRUE(status.Contains("Completed ")) << status.Dump();
    bool summary = false;
    for (const wxString& line : status.Lines())
        summary = summary || LooksLike(std::string(line.utf8_str()),
                                       "Average fitness: *.###, worst fitness: *.###, best fitness: *.###");
    EXPECT_TRUE(summary) << status.Dump();
}

TEST_F(EvoModelTest, AnIndividualWithoutNetworkEndsItsTestAfterOneReport)
{
    // Twenty bits cannot fill a network that needs 216, so no network can be built from this
    // genome.
    Individual* individual = new Individual(new Genome(20, 0, 0));
    ASSERT_EQ(0, evo->TestIndividual(individual));
    ASSERT_TRUE(PumpUntil([&] { return listener.stopped == 1; })) << status.Dump();
    int reports = 0;
    for (const wxString& line : status.Lines())
        reports += line == "Fatal error during test. Error code: 10";
    // One report and not a stream of them: the error has to end the test, which would otherwise
    // repeat until stopped.
    EXPECT_EQ(1, reports);
    EXPECT_TRUE(status.Has("Completed 0 tests."));
    // With zero tests the average is zero divided by zero, printed as nan, while worst and best
    // still show the values they start from.
    EXPECT_TRUE(status.Has("Average fitness: nan, worst fitness: 10000000.000, best fitness: 0.000"))
        << status.Dump();
}

TEST_F(EvoModelTest, StartingTwiceAndPausingWithoutAWorker)
{
    // With no worker, Pause reports 1 and Stop succeeds without doing anything, so no end notice
    // follows.
    EXPECT_EQ(1, evo->Pause());
    EXPECT_EQ(0, evo->Stop());
    EXPECT_EQ(0, listener.stopped);
    evo->SetNumGenerations(50);
    ASSERT_EQ(0, evo->Start());
    EXPECT_EQ(-1, evo->Start());
    EXPECT_EQ(-1, evo->Resume());
    // A running job keeps its population (once it has drawn its own).
    ASSERT_TRUE(PumpUntil([&] { return status.Has("Starting evaluation of generation 0."); }));
    Population* running = evo->GetPopulation();
    EXPECT_EQ(1, evo->LoadPopulation(Out("000.pop")));
    // NewPopulation has no return value to report the refusal, so the unchanged pointer is the
    // evidence.
    evo->NewPopulation(3);
    EXPECT_EQ(running, evo->GetPopulation());
    Individual* individual = new Individual(new Genome(216, 0, 0));
    EXPECT_EQ(-1, evo->TestIndividual(individual));
    EXPECT_EQ(0, evo->Stop());
    ASSERT_TRUE(PumpUntil([&] { return listener.stopped == 1; }));
}

TEST_F(EvoModelTest, WithoutControllerNothingIsPosted)
{
    // The null argument leaves this model without a controller, so there is nobody to send an end
    // notice to. The wait below watches the status text instead, and the clean-up that normally
    // follows a notice is called by hand.
    ModelSettings quiet(nullptr, dir.Path());
    quiet.SetRobot(new CountingRobot);
    quiet.SetExperiment(new ScoringExperiment);
    EvoModel model(&quiet);
    model.SetEvoMode(SIMULATION);
    model.SetLifetime(1);
    model.NewPopulation(4);
    model.SetNumGenerations(0);
    ASSERT_EQ(0, model.Start());
    ASSERT_TRUE(PumpUntil([&] { return status.Has("Evolution finished."); }, 5000)) << status.Dump();
    model.CleanUp();
    EXPECT_FALSE(model.IsRunning());
    EXPECT_EQ(0, listener.stopped);
}

// --- factory and genome length ---

TEST_F(EvoModelTest, ChoosingTheSameNetworkTypeStillConfiguresAndChecksTheLength)
{
    Population* population = evo->GetPopulation();
    evo->SetNNFactoryByType(NN_PERCEPTRON);
    EXPECT_TRUE(status.Has("New genome length is 216."));
    // The length is unchanged at 216, so the existing population still fits and stays the same
    // object.
    EXPECT_EQ(population, evo->GetPopulation());

    // A network type that is not available keeps the current factory.
    NeuralNetworkFactory* factory = evo->GetNNFactory();
    status.Clear();
    evo->SetNNFactoryByType((NeuralNetworkType)6);
    EXPECT_EQ(factory, evo->GetNNFactory());
    EXPECT_TRUE(status.Contains("Network type 6 is not available")) << status.Dump();
    EXPECT_FALSE(status.Contains("New genome length"));
}

TEST_F(EvoModelTest, TheEmbeddedNetworksAreTypes4And5WithTheirFixedGenomeLengths)
{
    struct Case
    {
        NeuralNetworkType type;
        const char* element;
        unsigned short length;
    };
    const Case cases[] = {{NN_PIC, "nn-pic", 328}, {NN_PIC_SIGM, "nn-pic-sigm", 72}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        // Cleared for each case, so that the length message found below was caused by this change
        // of type.
        status.Clear();
        evo->SetNNFactoryByType(c.type);
        ASSERT_EQ(c.type, evo->GetNNFactory()->GetType());
        EXPECT_EQ(c.element, evo->GetNNFactory()->GetXMLName());
        EXPECT_TRUE(status.Has(wxString::Format("New genome length is %u.", (unsigned)c.length))) << status.Dump();
        EXPECT_EQ(c.length, evo->GetPopulation()->GetIndividual(0)->GetGenome()->GetLength());

        // A settings file chooses it by its number, with its empty element.
        evo->SetNNFactoryByType(NN_PERCEPTRON);
        const std::string number = std::to_string((int)c.type);
        const std::string element = c.element;
        const std::string saved = "<evomodel seed=\"1\" num_generations=\"3\" num_epochs=\"1\" life_time=\"2\" "
                                  "cycle_time=\"100\" evomode=\"1\" num_gen_operators=\"2\" crossover=\"1\" "
                                  "mutation=\"1\" factory_type=\"" +
                                  number + "\"><" + element + "></" + element + "></evomodel>";
        ASSERT_TRUE(LoadFromText(saved, *evo));
        EXPECT_EQ(c.type, evo->GetNNFactory()->GetType());
        const std::string resaved = SaveToText(*evo);
        EXPECT_NE(std::string::npos, resaved.find("factory_type=\"" + number + "\"")) << resaved;
        EXPECT_NE(std::string::npos, resaved.find("<" + element + ">")) << resaved;
    }
}

TEST_F(EvoModelTest, ANewGenomeEncodingReplacesThePopulation)
{
    ScriptedPrompt prompt;
    // Answers the question for the bits of a weight with 4: 4 outputs x 9 weights x 4 bits = 144.
    // The old genomes of 216 bits no longer fit, so a new population of the same size starts at
    // generation 0.
    prompt.Answer(ScriptedPrompt::NUMBER, 4);
    evo->ConfigGenomeEncoding();
    EXPECT_TRUE(status.Has("New genome length is 144."));
    EXPECT_TRUE(status.Has("Created new population to satify constraints of new genome encoding."));
    ASSERT_EQ(6, evo->GetPopulation()->GetSize());
    EXPECT_EQ(144, evo->GetPopulation()->GetIndividual(0)->GetGenome()->GetLength());
    EXPECT_EQ(0, evo->GetPopulation()->GetCurGeneration());
}

TEST_F(EvoModelTest, SetGenOperatorsTakesTheNewList)
{
    IGenOperator** operators = new IGenOperator*[1];
    Mutation* mutation = new Mutation(0.5f);
    operators[0] = mutation;
    evo->SetGenOperators(1, operators);
    ASSERT_EQ(1, evo->GetNumGenOperators());
    // The model uses the very object it was given, not a copy. An index past the end of the list
    // gives a null pointer, and an empty list may be passed as a null array.
    EXPECT_EQ(mutation, evo->GetGenOperator(0));
    EXPECT_EQ(nullptr, evo->GetGenOperator(1));
    evo->SetGenOperators(0, nullptr);
    EXPECT_EQ(0, evo->GetNumGenOperators());
}

// --- settings element ---

TEST_F(EvoModelTest, SettingsRoundTrip)
{
    // Larger than 2147483647, so a seed that passed through a signed 32-bit integer on saving or
    // loading would not come back intact.
    evo->SetSeed(4000000000u);
    evo->SetNumGenerations(17);
    evo->SetNumEpochs(3);
    evo->SetLifetime(7);
    evo->SetCycleTime(250);
    evo->SetEvoMode(EMBEDDED_NN);
    IGenOperator** operators = new IGenOperator*[1];
    operators[0] = new Crossover(0.3f);
    evo->SetGenOperators(1, operators);
    static_cast<PerceptronFactory*>(evo->GetNNFactory())->SetWeightNumBits(4);

    const std::string text = SaveToText(*evo);
    // The check is on the literal text, so the order of the attributes counts as well as their
    // values. The operators appear only as a count and two flags.
    EXPECT_NE(std::string::npos,
              text.find("<evomodel seed=\"4000000000\" num_generations=\"17\" num_epochs=\"3\" life_time=\"7\" "
                        "cycle_time=\"250\" evomode=\"2\" num_gen_operators=\"1\" crossover=\"1\" mutation=\"0\" "
                        "factory_type=\"1\">"))
        << text;
    EXPECT_NE(std::string::npos, text.find("<nn-perceptron weight_num_bits=\"4\">")) << text;

    // Starts from the constructor's defaults, such as 200 generations and both operators, so the
    // values checked below must come from the text.
    EvoModel loaded(settings.get());
    ASSERT_TRUE(LoadFromText(text, loaded));
    EXPECT_EQ(4000000000u, loaded.GetSeed());
    EXPECT_EQ(17, loaded.GetNumGenerations());
    EXPECT_EQ(3, loaded.GetNumEpochs());
    EXPECT_EQ(7u, loaded.GetLifetime());
    EXPECT_EQ(250u, loaded.GetCycleTime());
    EXPECT_EQ(EMBEDDED_NN, loaded.GetEvoMode());
    ASSERT_EQ(1, loaded.GetNumGenOperators());
    EXPECT_EQ(CROSSOVER, loaded.GetGenOperator(0)->GetType());
    // Rates are not stored: the default comes back.
    EXPECT_FLOAT_EQ(0.1f, static_cast<Crossover*>(loaded.GetGenOperator(0))->GetRate());
    EXPECT_EQ(4, static_cast<PerceptronFactory*>(loaded.GetNNFactory())->GetWeightNumBits());
    // The new encoding is shorter: the loaded driver's population follows it.
    EXPECT_EQ(144, loaded.GetPopulation()->GetIndividual(0)->GetGenome()->GetLength());
    // Saving what was loaded gives the same text again, so nothing that is stored changes on the
    // way.
    EXPECT_EQ(SaveToText(*evo), SaveToText(loaded));
}

// The first three fields are attribute texts pasted into the element as they are; `expected` lists
// the resulting operators in order.
struct OperatorCase
{
    const char* count;
    const char* crossover;
    const char* mutation;
    std::vector<GenOperatorType> expected;
};

TEST_F(EvoModelTest, TheOperatorsOfASettingsElement)
{
    // The flags choose the operators, crossover before mutation, and the count limits how many are
    // taken. Count 1 with both flags set gives crossover alone, and count 2 with one flag gives
    // just that one.
    const OperatorCase cases[] = {
        {"2", "0", "1", {MUTATION}},
        {"2", "1", "0", {CROSSOVER}},
        {"2", "1", "1", {CROSSOVER, MUTATION}},
        {"1", "1", "1", {CROSSOVER}},
        {"0", "1", "1", {}},
        {"2", "0", "0", {}},
    };
    for (const OperatorCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.count) + c.crossover + c.mutation);
        const std::string text = std::string("<evomodel seed=\"1\" num_generations=\"3\" num_epochs=\"1\" "
                                             "life_time=\"2\" cycle_time=\"100\" evomode=\"1\" num_gen_operators=\"") +
                                 c.count + "\" crossover=\"" + c.crossover + "\" mutation=\"" + c.mutation +
                                 "\" factory_type=\"1\"><nn-perceptron weight_num_bits=\"6\"></nn-perceptron>"
                                 "</evomodel>";
        ASSERT_TRUE(LoadFromText(text, *evo));
        // Must be an ASSERT: with fewer operators than expected the loop below would use a null
        // pointer.
        ASSERT_EQ(c.expected.size(), evo->GetNumGenOperators());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(c.expected[i], evo->GetGenOperator((unsigned char)i)->GetType());
        if (c.expected == std::vector<GenOperatorType>{MUTATION})
        {
            EXPECT_FLOAT_EQ(0.05f, static_cast<Mutation*>(evo->GetGenOperator(0))->GetRate());
        }
    }
}

TEST_F(EvoModelTest, ValuesThatCannotBeUsedKeepTheCurrentSettings)
{
    evo->SetCycleTime(100);
    evo->SetEvoMode(SIMULATION);
    const std::string text = "<evomodel seed=\"-5\" num_generations=\"70000\" num_epochs=\"2\" life_time=\"3\" "
                             "cycle_time=\"0\" evomode=\"7\" num_gen_operators=\"2\" crossover=\"1\" "
                             "mutation=\"1\" factory_type=\"9\"><nn-perceptron weight_num_bits=\"6\">"
                             "</nn-perceptron></evomodel>";
    // Unusable values do not make the load fail. Each attribute is judged on its own: life_time 3
    // is taken although its neighbours are refused.
    ASSERT_TRUE(LoadFromText(text, *evo));
    // The seed in force before the load, which this test has not set itself.
    EXPECT_EQ(7u, evo->GetSeed());
    EXPECT_EQ(3u, evo->GetLifetime());
    EXPECT_EQ(100u, evo->GetCycleTime());
    EXPECT_EQ(SIMULATION, evo->GetEvoMode());
    EXPECT_EQ(NN_PERCEPTRON, evo->GetNNFactory()->GetType());
    // Each refused attribute has to be named in the status, so that the user learns which values
    // were not taken.
    for (const char* name : {"seed", "num_generations", "cycle_time", "evomode", "factory_type"})
        EXPECT_TRUE(status.Contains(name)) << name << "\n" << status.Dump();
}

TEST_F(EvoModelTest, AFactoryElementOfAnotherTypeIsSkipped)
{
    // The factory type says perceptron but the element inside belongs to another network. The
    // trailing <after> element serves as a marker for the position of the reader.
    const std::string text = "<evomodel seed=\"1\" num_generations=\"3\" num_epochs=\"1\" life_time=\"2\" "
                             "cycle_time=\"100\" evomode=\"1\" num_gen_operators=\"2\" crossover=\"1\" "
                             "mutation=\"1\" factory_type=\"1\"><nn-sigmoid num_hidden=\"3\"></nn-sigmoid>"
                             "</evomodel><after></after>";
    TempDir files;
    const wxString path = files.File("settings.iconf");
    ASSERT_TRUE(TempDir::Write(path, text));
    // The loader is created here because its position is needed after the load. If skipping
    // consumed too little or too much, the next element name would not be "after".
    XMLLoader loader(path);
    ASSERT_TRUE(loader.Load(nullptr, evo.get()));
    EXPECT_EQ(NN_PERCEPTRON, evo->GetNNFactory()->GetType());
    EXPECT_EQ("after", loader.GetNextElementName());
}
} // namespace
