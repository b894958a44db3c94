/*
 * Runs a small population through Evaluate and Test and checks the statistics, log lines, status
 * lines and return codes that come out. Each test first calls Fill, which turns a list of tags
 * into individuals whose fitness is fixed by their tag. While the population runs, hooks in the
 * experiment act as the driver or the view: they clear context.proceed or call SetInterrupt at a
 * chosen network start or cycle. The experiment notes a tag at each network start, so its tag list
 * shows who was evaluated, how often and in which order.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ga/individual.h"
#include "ga/population.h"
#include "support/capturestatus.h"
#include "support/scriptedprompt.h"
#include "support/tempdir.h"
#include "test_evaluation_fixtures.h"
#include "utils/logger.h"

namespace
{
// Lines of a text file that are records, not the "%Log" frame.
std::vector<std::string> Records(const wxString& path)
{
    std::vector<std::string> lines;
    const std::string text = TempDir::Read(path);
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        // A last line without a newline still counts: its end is the text size, and the next start
        // lies beyond that, which ends the loop.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && line[0] != '%')
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A population of tagged genomes: individual i earns tags[i] / 100 per cycle.
class PopulationEvaluationTest : public ::testing::Test
{
protected:
    // A negative fitnessPerCycle switches the experiment to tag / 100. With two epochs a full
    // evaluation puts each tag into experiment.tags twice; switching off recordCalls does not
    // affect that list.
    void SetUp() override
    {
        context.factory = &factory;
        context.epochs = 2;
        experiment.recordCalls = false;
        experiment.fitnessPerCycle = -1.0f;
    }

    // The genome length of 16 matches what TaggedFactory accepts; genomes of another length get no
    // network.
    void Fill(const std::vector<unsigned>& tags)
    {
        population.reset(new Population((unsigned short)tags.size(), 0, false, 16));
        for (size_t i = 0; i < tags.size(); ++i)
            population->SetIndividual((unsigned short)i, new Individual(TaggedGenome(tags[i])));
    }

    // Members are destroyed in reverse order, so the population goes before the experiment,
    // factory and context it ran with.
    TestContext context;
    TaggedFactory factory;
    RecordingExperiment experiment;
    std::unique_ptr<Population> population;
    CaptureStatus status;
};

TEST_F(PopulationEvaluationTest, EvaluationGathersTheStatisticsAndLogsEveryIndividual)
{
    Fill({30, 10, 50, 20});
    TempDir dir;
    const wxString logPath = dir.File("generation0.log");
    {
        // The observer is removed while the logger still exists, and the logger is gone before the
        // file is read back.
        Logger log(logPath, population.get());
        population->AddObserver(&log);
        ASSERT_EQ(0, population->Evaluate(&context, &experiment, false));
        population->DeleteObserver(&log);
    }
    EXPECT_FLOAT_EQ(0.5f, population->GetMaxFitness());
    EXPECT_FLOAT_EQ(0.1f, population->GetWorstFitness());
    // (0.3 + 0.1 + 0.5 + 0.2) / 4 = 0.275.
    EXPECT_FLOAT_EQ(0.275f, population->GetAvgFitness());
    EXPECT_EQ(population->GetIndividual(2), population->GetBestIndividual());
    // After a full run the current individual is one past the last index.
    EXPECT_EQ(4, population->GetCurIndividual());
    EXPECT_EQ((std::vector<std::string>{"numIndividual\tEpochCycles#2\tEpochFitness#2\tFitness",
                                        "0 10 10 0.300 0.300 0.300", "1 10 10 0.100 0.100 0.100",
                                        "2 10 10 0.500 0.500 0.500", "3 10 10 0.200 0.200 0.200"}),
              Records(logPath));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(status.Has(wxString::Format("Individual %d", i)));
}

TEST_F(PopulationEvaluationTest, AllIndividualsScoringZeroLeaveTheFirstAsBest)
{
    // A tie at zero must still give a best individual, the one with the lowest number.
    Fill({0, 0, 0});
    ASSERT_EQ(0, population->Evaluate(&context, &experiment, false));
    EXPECT_EQ(population->GetIndividual(0), population->GetBestIndividual());
    EXPECT_EQ(0.0f, population->GetMaxFitness());
    EXPECT_EQ(0.0f, population->GetWorstFitness());
}

TEST_F(PopulationEvaluationTest, AResumedEvaluationStartsAtTheInterruptedIndividual)
{
    Fill({30, 10, 50, 20});
    bool stopped = false;
    // The tag is stored before this hook runs, so back() belongs to the network being started. The
    // stopped flag lets the hook fire once; without it the resumed run would halt at tag 50 again.
    experiment.onInitNN = [&](RecordingExperiment& e) {
        if (!stopped && e.tags.back() == 50)
        {
            stopped = true;
            context.proceed = false;
        }
    };
    EXPECT_EQ(-1, population->Evaluate(&context, &experiment, false));
    // The index stays on the interrupted individual, which is where the resumed run begins.
    EXPECT_EQ(2, population->GetCurIndividual());
    EXPECT_FLOAT_EQ(0.3f, population->GetMaxFitness());

    context.proceed = true;
    // Clearing the old lines makes the resume message the first one.
    status.Clear();
    ASSERT_EQ(0, population->Evaluate(&context, &experiment, true));
    EXPECT_EQ("Resuming evaluation from individual 2", status.Lines().front());
    // Individuals 0 and 1 are not evaluated again; 2 is evaluated anew.
    EXPECT_EQ((std::vector<unsigned>{30, 30, 10, 10, 50, 50, 50, 20, 20}), experiment.tags);
    // The statistics span both runs: 0.3 and 0.1 from before the stop, 0.5 and 0.2 from after it.
    EXPECT_FLOAT_EQ(0.275f, population->GetAvgFitness());
    EXPECT_FLOAT_EQ(0.5f, population->GetMaxFitness());
    EXPECT_FLOAT_EQ(0.1f, population->GetWorstFitness());
    EXPECT_EQ(population->GetIndividual(2), population->GetBestIndividual());
}

TEST_F(PopulationEvaluationTest, AnIndividualWithoutNetworkStopsThePopulationWithCode10)
{
    Fill({30, 10, 50});
    Individual* old = population->GetIndividual(1);
    // Eight bits instead of 16 make TaggedFactory return null for individual 1.
    population->SetIndividual(1, new Individual(GenomeFromBits("01100110")));
    delete old;
    EXPECT_EQ(10, population->Evaluate(&context, &experiment, false));
    EXPECT_EQ(1, population->GetCurIndividual());
}

TEST_F(PopulationEvaluationTest, EmptyBatteriesAreChangedAfterTheIndividual)
{
    Fill({30, 10});
    ScriptedPrompt prompt;
    prompt.Answer(ScriptedPrompt::MESSAGE, wxOK);
    // Only the first battery check fails, so one disconnection and one prompt are expected for the
    // whole run.
    experiment.robot.emptyBatteryChecks = 1;
    ASSERT_EQ(0, population->Evaluate(&context, &experiment, false));
    EXPECT_EQ(1, experiment.robot.disconnects);
    ASSERT_EQ(1u, prompt.Asked().size());
    EXPECT_TRUE(prompt.Asked()[0].Contains("Change batteries"));
}

TEST_F(PopulationEvaluationTest, ATestMovesToTheNeighbourTheViewAsksFor)
{
    Fill({10, 20, 30});
    // With one epoch per evaluation, the number of live starts is also the number of the running
    // evaluation.
    context.epochs = 1;
    // The request the view makes during each evaluation (0: none).
    const std::vector<signed char> requests = {0, 2, 2, 2, 1, 1, 1, 0};
    experiment.onInitNN = [&](RecordingExperiment& e) {
        // The ninth start finds no request left and stops the test. Its tag is already stored,
        // hence requests.size() + 1 tags.
        if (e.liveStarts.size() > requests.size())
            context.proceed = false;
    };
    experiment.onFirstCycle = [&](RecordingExperiment& e) {
        const signed char request = requests[e.liveStarts.size() - 1];
        if (request != 0)
            population->SetInterrupt(request);
    };
    ASSERT_EQ(0, population->Test(&context, &experiment));
    ASSERT_EQ(requests.size() + 1, experiment.tags.size());
    // Stays at the first and the last individual when asked to go beyond.
    EXPECT_EQ((std::vector<unsigned>{10, 10, 20, 30, 30, 20, 10, 10, 10}), experiment.tags);
    EXPECT_EQ(0, population->GetInterrupted());
    // Only the evaluations nobody cut short count for the statistics.
    EXPECT_FLOAT_EQ(0.1f, population->GetMaxFitness());
    EXPECT_FLOAT_EQ(0.1f, population->GetWorstFitness());
    // A stop by the driver returns 0 and leaves the robot connected, unlike an end with a positive
    // code.
    EXPECT_EQ(0, experiment.robot.disconnects);
}

TEST_F(PopulationEvaluationTest, AnInterruptedTestEvaluationIsCutShort)
{
    Fill({10, 20});
    context.mode = NORMAL;
    // The long lifetime leaves many cycles to skip, so a count of 1 shows that the interrupt took
    // effect at once.
    context.lifetime = 10;
    experiment.onInitNN = [&](RecordingExperiment& e) {
        if (e.liveStarts.size() > 2)
            context.proceed = false;
    };
    experiment.onFirstCycle = [&](RecordingExperiment&) { population->SetInterrupt(2); };
    ASSERT_EQ(0, population->Test(&context, &experiment));
    Individual* first = population->GetIndividual(0);
    // One cycle in the first epoch, nothing in the second.
    EXPECT_EQ(1, first->GetEpochCycles()[0]);
    EXPECT_EQ(0, first->GetEpochCycles()[1]);
    EXPECT_EQ(1, population->GetCurIndividual());
}

TEST_F(PopulationEvaluationTest, ATestEndsWithAPositiveCodeAndDisconnectsTheRobot)
{
    Fill({10});
    Individual* old = population->GetIndividual(0);
    // Four bits give no network, so Test ends with code 10.
    population->SetIndividual(0, new Individual(GenomeFromBits("0110")));
    delete old;
    EXPECT_EQ(10, population->Test(&context, &experiment));
    EXPECT_EQ(1, experiment.robot.disconnects);
}
} // namespace
