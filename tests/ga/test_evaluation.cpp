/*
 * Checks how an individual gets its fitness, from the cycle arithmetic over the pacer's waiting to
 * whole evaluations in simulated, real-time and embedded mode. The evaluation tests hand
 * Individual::Evaluate a context with the settings, a factory for the network and an experiment
 * double, then compare return code, per-epoch results, call log and status lines. Experiment
 * doubles are steered through fields such as killAfter or startResults, which must be set before
 * Evaluate runs. The real-time tests measure true elapsed time, so their upper bounds leave room
 * for late wake-ups while their lower bounds are nearly exact.
 */
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ga/individual.h"
#include "ga/pacer.h"
#include "ga/population.h"
#include "nn/nntestcontext.h"
#include "nn/perceptron/perceptronfactory.h"
#include "support/capturestatus.h"
#include "support/fulldisk.h"
#include "support/tempdir.h"
#include "utils/ithread.h"
#include "test_evaluation_fixtures.h"

namespace
{
// A monotonic clock, so a change of the system time during a test cannot distort or reverse a
// measured interval.
typedef std::chrono::steady_clock Clock;

// Keeps the fraction of a millisecond, which the tolerance of 0.5 ms in the cycle gap test depends
// on.
double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Processor time used by the calling thread alone: sleeping adds nothing to it and the work of
// other threads is not counted. Both readings of a difference must therefore come from the same
// thread.
double ThreadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// --- cycle arithmetic ---

struct TimingCase
{
    // In seconds, whereas cycleTime is in milliseconds; the product with 1000 is what can outgrow
    // 32 bits.
    unsigned int lifetime;
    unsigned int cycleTime;
    // When false, the two expected counts below are placeholders and are not compared.
    bool valid;
    unsigned short cycles;
    // The cycle count rounded up where cycles is rounded down: 1000 ms at 300 ms per cycle gives 3
    // full cycles but storage for 4.
    unsigned short storage;
};

TEST(EpochTimingTest, CyclesAndStorageFollowFromLifetimeAndCycleTime)
{
    // The 1 ms rows sit on either side of the 16-bit limit of 65535: 65 s gives 65000 cycles and
    // is valid, 66 s gives 66000 and is not. A lifetime of zero is valid with no cycles, a cycle
    // time of zero is invalid. In the last row 4294968000 / 4294967295 gives 1 with a remainder;
    // wrapped to 32 bits the dividend would be 704 and the result 0.
    const TimingCase cases[] = {
        {40, 100, true, 400, 400}, {1, 300, true, 3, 4},       {0, 100, true, 0, 0},
        {65, 1, true, 65000, 65000}, {1, 0, false, 0, 0},       {66, 1, false, 0, 0},
        // 4294968 s is more than 32 bits of milliseconds: computed wide.
        {4294968u, 4294967295u, true, 1, 2},
    };
    for (const TimingCase& c : cases)
    {
        const EpochTiming timing = EpochTiming::From(c.lifetime, c.cycleTime);
        SCOPED_TRACE(std::to_string(c.lifetime) + " s / " + std::to_string(c.cycleTime) + " ms");
        EXPECT_EQ(c.valid, timing.valid);
        if (c.valid)
        {
            EXPECT_EQ(c.cycles, timing.numCycles);
            EXPECT_EQ(c.storage, timing.storageCycles);
        }
    }
}

// --- the pacer ---

TEST(PacerTest, EveryStepComesStrictlyMoreThanOneCycleAfterTheLast)
{
    Pacer pacer(20.0, true);
    pacer.Start();
    // Start is time zero of the pacer's readings, so the first step too has to come more than 20
    // ms after it.
    double previous = 0.0;
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_TRUE(pacer.WaitForStep(nullptr));
        const double step = pacer.GetLastStep();
        EXPECT_GT(step - previous, 20.0) << "step " << i;
        // Not much later either: the sleep ends when the step is due.
        EXPECT_LT(step - previous, 20.0 + 15.0) << "step " << i;
        EXPECT_GE(pacer.Elapsed(), step);
        previous = step;
    }
}

// With pacing off the cycle length must not matter: 100 paced steps of 1000 ms would take over 100
// s, while the limit here is half of a single cycle.
TEST(PacerTest, AnUnpacedPacerAdmitsEveryStepAtOnce)
{
    Pacer pacer(1000.0, false);
    pacer.Start();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(pacer.WaitForStep(nullptr));
    EXPECT_LT(Ms(Clock::now() - start), 500.0);
}

// A job that waits for a step due in 5 s in one sleep (no slice limit), so
// only a wake-up can end it early; it stops when `stop` says so.
class LongWaitJob : public IRunnable
{
public:
    // The condition is called on the worker thread, so whatever it reads must be fit for use while
    // the test thread changes it.
    explicit LongWaitJob(std::function<bool()> stop) : mStop(std::move(stop)) {}
    void Run() override
    {
        Pacer pacer(5000.0, true);
        pacer.SetMaxSleep(std::numeric_limits<double>::infinity());
        pacer.Start();
        // Raised only after the pacer has started and right before the wait, since StopLatency
        // takes it as the sign that a request may soon be made.
        waiting = true;
        stepped = pacer.WaitForStep([&](double) { return mStop(); });
        ended = Clock::now();
    }
    // Atomic because the test thread polls it while the job runs. The two plain fields below are
    // read only after the thread has been joined.
    std::atomic<bool> waiting{false};
    // Starts as true, so a job that never reaches its wait fails the check in StopLatency instead
    // of looking like a stopped one.
    bool stepped = true;
    Clock::time_point ended;

private:
    std::function<bool()> mStop;
};

// Runs the job on a worker thread, makes the request once it waits, and
// returns how many milliseconds after the request the wait ended.
double StopLatency(LongWaitJob& job, IThread*& thread, const std::function<void()>& request)
{
    // Stored through the reference before Run, because the job's stop condition may read the
    // caller's pointer as soon as the worker is running.
    thread = new IThread(&job);
    EXPECT_EQ(wxTHREAD_NO_ERROR, thread->Create());
    EXPECT_EQ(wxTHREAD_NO_ERROR, thread->Run());
    while (!job.waiting)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // well into the sleep
    // Taken before the request is made, so the latency includes the time the request call itself
    // needs.
    const Clock::time_point requested = Clock::now();
    request();
    // Joining comes before the reads of stepped and ended; it makes the worker's writes visible
    // here.
    thread->Wait();
    delete thread;
    EXPECT_FALSE(job.stepped);
    return Ms(job.ended - requested);
}

TEST(PacerTest, AStopRequestOrAnInterruptWakesALongSleepAtOnce)
{
    // Deleting the worker thread (how a job is stopped) and interrupting the
    // population (the view stepping through a test) both wake the sleep.
    IThread* thread = nullptr;
    // Captures the pointer by reference: it is still null at this point and gets its value inside
    // StopLatency, before the worker starts.
    LongWaitJob stopped([&] { return !thread->Proceed(); });
    EXPECT_LT(StopLatency(stopped, thread, [&] { thread->Delete(); }), 100.0);

    Population population(1, 0, false, 0);
    LongWaitJob interrupted([&] { return population.GetInterrupted() != 0; });
    EXPECT_LT(StopLatency(interrupted, thread, [&] { population.SetInterrupt(1); }), 100.0);
}

// Unlike the test above, this one keeps the pacer's default sleep limit and changes a bare flag
// that wakes nobody. The wait can only notice it by asking the condition again between sleeps.
TEST(PacerTest, AConditionNobodySignalsIsSeenAfterAtMostOneSleep)
{
    Pacer pacer(5000.0, true);
    pacer.Start();
    std::atomic<bool> stop{false};
    Clock::time_point requested;
    std::thread requester([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Written before the flag is raised and read after the join, so the plain time point needs
        // no lock.
        requested = Clock::now();
        stop = true;
    });
    const bool stepped = pacer.WaitForStep([&](double) { return stop.load(); });
    const Clock::time_point ended = Clock::now();
    requester.join();
    EXPECT_FALSE(stepped);
    // In the worst case the flag rises just after a check and one full sleep passes before the
    // next; the extra 30 ms allow for a late wake-up.
    EXPECT_LT(Ms(ended - requested), Pacer::MAX_SLEEP_MS + 30.0);
}

TEST(PacerTest, TheDeadlineEndsTheSleepEvenWhenTheStepIsDueLater)
{
    Pacer pacer(1000.0, true);
    pacer.Start();
    // The second argument is the deadline at which the wait must wake to ask the condition,
    // although the step is due only at 1000 ms. The condition receives the elapsed milliseconds
    // and turns true at 30, so the last reading must lie between 30 and 40.
    const bool stepped = pacer.WaitForStep([](double now) { return now >= 30.0; }, 30.0);
    EXPECT_FALSE(stepped);
    EXPECT_GE(pacer.GetLastReading(), 30.0);
    EXPECT_LT(pacer.GetLastReading(), 30.0 + 10.0);
}

TEST(PacerTest, WaitingSleepsInsteadOfKeepingTheProcessorBusy)
{
    Pacer pacer(100.0, true);
    const double cpuBefore = ThreadCpuMs();
    const Clock::time_point start = Clock::now();
    pacer.Start();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(pacer.WaitForStep(nullptr));
    const double wall = Ms(Clock::now() - start);
    const double cpu = ThreadCpuMs() - cpuBefore;
    // Three steps, each strictly more than 100 ms after the one before. A busy wait would use
    // about as much processor time as wall time, far above the quarter allowed below.
    EXPECT_GT(wall, 300.0);
    // One sleep per cycle, no spinning.
    EXPECT_LT(cpu, wall * 0.25) << "cpu " << cpu << " ms of " << wall << " ms";
}

// --- the normal evaluation ---

class EvaluationTest : public ::testing::Test
{
protected:
    // The factory writes to the experiment's own log, so calls to the network and calls to the
    // experiment end up in one list whose order can be compared.
    void SetUp() override
    {
        context.factory = &factory;
        factory.log = &experiment.log;
    }

    signed char Evaluate(Individual& individual, Population* population = nullptr, wxString* save = nullptr)
    {
        return individual.Evaluate(&context, &experiment, population, save);
    }

    TestContext context;
    TaggedFactory factory;
    RecordingExperiment experiment;
    CaptureStatus status;
};

TEST_F(EvaluationTest, OneCycleCallsTheExperimentAndTheNetworkInOrder)
{
    // 1000 ms at 300 ms gives 3 cycles and storage for 4, hence "alloc 4" followed by three
    // rounds. The two preparation steps appear as InitEpoch 0 and 1, before the network is
    // initialised.
    context.lifetime = 1;
    context.cycleTime = 300;
    experiment.prepSteps = 2;
    Individual individual(TaggedGenome(7));
    ASSERT_EQ(0, Evaluate(individual));

    std::vector<std::string> expected = {"alloc 4", "InitEpoch 0", "InitEpoch 1", "InitNN"};
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        const std::vector<std::string> one = {"Process " + std::to_string(cycle), "Read", "Input", "compute",
                                              "Fitness", "Kill?"};
        expected.insert(expected.end(), one.begin(), one.end());
    }
    EXPECT_EQ(expected, experiment.log);
    EXPECT_EQ(3, individual.GetEpochCycles()[0]);
    // The experiment holds the network only during the evaluation.
    EXPECT_EQ(nullptr, experiment.GetNeuralNetwork());
}

TEST_F(EvaluationTest, FortySecondsOfHundredMillisecondCycles)
{
    context.lifetime = 40;
    context.cycleTime = 100;
    context.epochs = 2;
    Individual individual(TaggedGenome(1));
    ASSERT_EQ(0, Evaluate(individual));
    // Being the first entry, the allocation is shown to precede all preparation and every cycle.
    EXPECT_EQ("alloc 400", experiment.log.front());
    ASSERT_EQ(2, individual.GetNumEpochs());
    for (int e = 0; e < 2; ++e)
    {
        EXPECT_EQ(400, individual.GetEpochCycles()[e]);
        EXPECT_FLOAT_EQ(1.0f, individual.GetEpochFitness()[e]);
    }
    EXPECT_FLOAT_EQ(1.0f, individual.GetFitness());
    // Every cycle and every preparation step asks for a repaint.
    EXPECT_EQ(2 * (400 + 1), context.notifications.load());
}

TEST_F(EvaluationTest, StatusLinesOfAnEvaluation)
{
    context.lifetime = 1;
    context.cycleTime = 250;
    context.epochs = 2;
    experiment.recordCalls = false;
    // Four cycles of 0.5 sum to 2, and divided by the 4 cycles this gives the 0.500 of each epoch
    // and of the average.
    experiment.fitnessPerCycle = 0.5f;
    Individual individual(TaggedGenome(3));
    ASSERT_EQ(0, Evaluate(individual));
    const std::vector<wxString> expected = {
        "-- NumCycles: 4 ", "-- Epoch 0", "--- InitEpoch", "--- Live", "-- 4 cycles, fitness 0.500",
        "-- Epoch 1",       "--- InitEpoch", "--- Live", "-- 4 cycles, fitness 0.500", "- Fitness: 0.500",
    };
    EXPECT_EQ(expected, status.Lines()) << status.Dump();
}

TEST_F(EvaluationTest, ErrorsOfTheExperimentAreReportedEveryCycleAndTheEpochGoesOn)
{
    context.lifetime = 1;
    context.cycleTime = 500;
    experiment.recordCalls = false;
    // Four different codes, so each expected line can be traced to the call that failed. None of
    // them ends the evaluation: it returns 0 and the fitness stays at 1.
    experiment.initNNCode = 7;
    experiment.processCode = 3;
    experiment.readCode = 4;
    experiment.inputCode = 5;
    Individual individual(TaggedGenome(3));
    ASSERT_EQ(0, Evaluate(individual));
    const std::vector<wxString> expected = {
        "-- NumCycles: 2 ",
        "-- Epoch 0",
        "--- InitEpoch",
        "--- Live",
        "Experiement - Error while initializing neural network. Error code: 7",
        "Individual - Error while processing neural network output. Error code: 3",
        "Individual - Error while reading sensor data. Error code: 4",
        "Individual - Error while setting neural network input. Error code: 5",
        "Individual - Error while processing neural network output. Error code: 3",
        "Individual - Error while reading sensor data. Error code: 4",
        "Individual - Error while setting neural network input. Error code: 5",
        "-- 2 cycles, fitness 1.000",
        "- Fitness: 1.000",
    };
    EXPECT_EQ(expected, status.Lines()) << status.Dump();
}

TEST_F(EvaluationTest, SimulatedKilledEpochScoresItsSumOverAllCycles)
{
    context.lifetime = 1;
    context.cycleTime = 50;
    experiment.recordCalls = false;
    // 1000 ms at 50 ms plans 20 cycles and the kill comes in the tenth. The sum of 10 is divided
    // by the planned 20, not by the cycles lived, so an early death lowers the score to 0.5.
    experiment.killAfter = 10;
    Individual individual(TaggedGenome(3));
    ASSERT_EQ(0, Evaluate(individual));
    // The killing cycle counts in the sum (10) but not in the cycles (9).
    EXPECT_EQ(9, individual.GetEpochCycles()[0]);
    EXPECT_FLOAT_EQ(0.5f, individual.GetEpochFitness()[0]);
    EXPECT_TRUE(status.Has("--- KILLED!"));
}

TEST_F(EvaluationTest, RealTimeEpochIsNormalisedByTheTimeLived)
{
    context.lifetime = 1;
    context.cycleTime = 50;
    context.mode = NORMAL;
    context.epochs = 2;
    experiment.recordCalls = false;
    // Epoch 0 runs its whole lifetime, epoch 1 is killed after half of it.
    experiment.onInitNN = [](RecordingExperiment& e) { e.killAfter = e.liveStarts.size() == 2 ? 10 : 0; };
    Individual individual(TaggedGenome(3));
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(0, Evaluate(individual));
    const double elapsed = Ms(Clock::now() - start);

    // Cycles start at just over 50, 100, ... ms; at 1000 ms the lifetime is
    // over, so a full epoch has 19 cycles and scores about 1 per cycle.
    EXPECT_GE(individual.GetEpochCycles()[0], 17);
    EXPECT_LE(individual.GetEpochCycles()[0], 19);
    EXPECT_NEAR(1.0f, individual.GetEpochFitness()[0], 0.06f);
    // Killed at the tenth cycle (t just over 500 ms): 10 / (9 x 1000 / t).
    EXPECT_EQ(9, individual.GetEpochCycles()[1]);
    // The divisor scales the 9 counted cycles up to a full lifetime. At t = 500 ms the score is 10
    // / 18 = 0.556; a kill delayed to 585 ms would reach the upper bound of 0.65.
    EXPECT_GT(individual.GetEpochFitness()[1], 0.55f);
    EXPECT_LT(individual.GetEpochFitness()[1], 0.65f);
    EXPECT_FLOAT_EQ((individual.GetEpochFitness()[0] + individual.GetEpochFitness()[1]) / 2,
                    individual.GetFitness());
    EXPECT_GT(elapsed, 1000.0 + 500.0);
}

TEST_F(EvaluationTest, RealTimeCyclesStartOnlyAfterMoreThanOneCycleTime)
{
    context.lifetime = 1;
    context.cycleTime = 100;
    context.mode = NORMAL;
    experiment.recordCalls = false;
    Individual individual(TaggedGenome(3));
    ASSERT_EQ(0, Evaluate(individual));
    ASSERT_EQ(1u, experiment.liveStarts.size());
    // Cycles at just over 100, 200, ... 900 ms (fewer only on a very busy machine).
    ASSERT_GE(experiment.cycleStarts.size(), 8u);
    // A tenth cycle would be due after more than 1000 ms, when the lifetime is already over.
    ASSERT_LE(experiment.cycleStarts.size(), 9u);
    // The phase clock starts just before InitNeuralNetwork is called, so the
    // first cycle follows that call by a little less than the full gap at most.
    double previous = Ms(experiment.liveStarts[0].time_since_epoch());
    for (size_t i = 0; i < experiment.cycleStarts.size(); ++i)
    {
        const double start = Ms(experiment.cycleStarts[i].time_since_epoch());
        // The recorded times lie slightly after the pacer's own readings by varying amounts, so a
        // gap may look a little shorter than the true one; 0.5 ms absorbs that.
        EXPECT_GT(start - previous, 100.0 - 0.5) << "cycle " << i;
        // A late wake-up on a busy machine delays a cycle; a whole cycle lost
        // would show as a gap of two.
        EXPECT_LT(start - previous, 2 * 100.0) << "cycle " << i;
        previous = start;
    }
}

TEST_F(EvaluationTest, AGenomeWithoutNetworkGivesCode10)
{
    NNTestContext settings(8, 4);
    PerceptronFactory perceptrons(&settings);
    context.factory = &perceptrons;
    // Ten bits do not match the length this factory expects, so no network is made. The empty log
    // below shows that the experiment is not touched in that case.
    Individual individual(GenomeFromBits("0101010101"));
    EXPECT_EQ(10, Evaluate(individual));
    EXPECT_EQ(nullptr, experiment.GetNeuralNetwork());
    EXPECT_TRUE(experiment.log.empty());

    // A genome of the right length is evaluated with a real perceptron.
    Individual fitting(new Genome(perceptrons.GetGenomeLength(), 0, 0));
    experiment.recordCalls = false;
    EXPECT_EQ(0, Evaluate(fitting));
}

TEST_F(EvaluationTest, SettingsThatAllowNoEpochGiveCode12)
{
    Individual individual(TaggedGenome(3));
    context.cycleTime = 0;
    EXPECT_EQ(12, Evaluate(individual));
    EXPECT_TRUE(status.Contains("cycle time of 0 ms")) << status.Dump();
    context.cycleTime = 1;
    context.lifetime = 100; // 100000 cycles do not fit the 16-bit counters
    EXPECT_EQ(12, Evaluate(individual));
    // The settings are checked before a network is requested, so both refusals leave the factory
    // unused.
    EXPECT_EQ(0, factory.created);
    context.factory = nullptr;
    // Makes the timing valid again, 1000 cycles of 1 ms, so that the missing factory is the only
    // reason left for code 12.
    context.lifetime = 1;
    EXPECT_EQ(12, Evaluate(individual));
}

// Zero epochs or zero cycles would turn the averages into 0 / 0. Not-a-number compares unequal to
// everything, so these equality checks would catch it.
TEST_F(EvaluationTest, NoEpochsOrNoCyclesScoreZeroRatherThanNotANumber)
{
    experiment.recordCalls = false;
    Individual individual(TaggedGenome(3));
    context.epochs = 0;
    ASSERT_EQ(0, Evaluate(individual));
    EXPECT_EQ(0.0f, individual.GetFitness());

    // Both modes are tried because they divide differently: the simulated one by the planned
    // cycles, the real-time one by a figure derived from the time lived.
    const EvoMode modes[] = {SIMULATION, NORMAL};
    for (EvoMode mode : modes)
    {
        context.mode = mode;
        context.epochs = 1;
        context.lifetime = 0;
        ASSERT_EQ(0, Evaluate(individual));
        EXPECT_EQ(0, individual.GetEpochCycles()[0]);
        EXPECT_EQ(0.0f, individual.GetEpochFitness()[0]);
        EXPECT_EQ(0.0f, individual.GetFitness());
    }
}

TEST_F(EvaluationTest, AStopRequestEndsTheEvaluationAndReleasesTheNetwork)
{
    context.lifetime = 10;
    context.epochs = 3;
    experiment.recordCalls = false;
    experiment.onFirstCycle = [this](RecordingExperiment&) { context.proceed = false; };
    Individual individual(TaggedGenome(3));
    EXPECT_EQ(-1, Evaluate(individual));
    EXPECT_EQ(nullptr, experiment.GetNeuralNetwork());
    // A stop request in the first cycle keeps the remaining two epochs from going live.
    EXPECT_EQ(1u, experiment.liveStarts.size());
    EXPECT_FALSE(status.Contains("- Fitness"));
}

TEST_F(EvaluationTest, AnInterruptedPopulationEndsTheEpochAndTheRestScoreZero)
{
    context.lifetime = 1;
    context.epochs = 3;
    context.mode = NORMAL;
    Population population(1, 0, false, 16);
    // An interrupt is milder than a stop request: the evaluation still returns 0 and keeps the
    // cycle in which the interrupt came, and only what follows is dropped.
    experiment.onFirstCycle = [&](RecordingExperiment&) { population.SetInterrupt(2); };
    Individual individual(TaggedGenome(3));
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(0, Evaluate(individual, &population));
    // An epoch living its full second would alone exceed this limit.
    EXPECT_LT(Ms(Clock::now() - start), 800.0);
    EXPECT_EQ(1, individual.GetEpochCycles()[0]);
    for (int e = 1; e < 3; ++e)
    {
        EXPECT_EQ(0, individual.GetEpochCycles()[e]);
        EXPECT_EQ(0.0f, individual.GetEpochFitness()[e]);
    }
    // The later epochs skip their preparation entirely.
    int preparations = 0;
    // Counts the entries that start with InitEpoch; these are logged even with recordCalls off.
    for (const std::string& call : experiment.log)
        preparations += call.rfind("InitEpoch", 0) == 0;
    EXPECT_EQ(1, preparations);
}

TEST_F(EvaluationTest, TheActivityFileIsWrittenAfterEveryEpoch)
{
    TempDir dir;
    wxString path = dir.File("neural01.log");
    experiment.recordCalls = false;
    Individual individual(TaggedGenome(3));
    ASSERT_EQ(0, Evaluate(individual, nullptr, &path));
    EXPECT_TRUE(wxFileExists(path));
}

TEST_F(EvaluationTest, AnActivityFileThatCannotBeWrittenEndsTheEvaluation)
{
    FullDisk disk;
    wxString path = disk.File("neural01.log");
    experiment.recordCalls = false;
    // Leaves no room before the evaluation starts, so that writing the file has to fail; no
    // partial file may remain afterwards.
    ASSERT_TRUE(disk.LeaveFree(0));
    Individual individual(TaggedGenome(3));
    EXPECT_EQ(Individual::ERR_ACTIVITY_FILE, Evaluate(individual, nullptr, &path));
    EXPECT_FALSE(wxFileExists(path));
    // The network is released, as at every end of an evaluation.
    EXPECT_EQ(nullptr, experiment.GetNeuralNetwork());
}

// --- the embedded evaluation ---

class EmbeddedEvaluationTest : public ::testing::Test
{
protected:
    // The timing gives 1000 / 10 = 100 cycles per epoch, the number the board is asked for and its
    // fitness is divided by.
    void SetUp() override
    {
        context.factory = &factory;
        context.mode = EMBEDDED_NN;
        context.lifetime = 1;
        context.cycleTime = 10;
        embedded.recordCalls = false;
    }

    TestContext context;
    TaggedFactory factory;
    EmbeddedExperiment embedded;
    CaptureStatus status;
};

TEST_F(EmbeddedEvaluationTest, AnExperimentWithoutBoardInterfaceGivesCode11)
{
    RecordingExperiment plain;
    Individual individual(TaggedGenome(3));
    EXPECT_EQ(11, individual.Evaluate(&context, &plain, nullptr, nullptr));
    EXPECT_TRUE(status.Has("Individual - The selected experiment has no IEmbeddedNNExperiment interface."));
    // The interface is looked for before any network is created.
    EXPECT_EQ(0, factory.created);
}

TEST_F(EmbeddedEvaluationTest, TheBoardRejectingTheGenomeSixTimesEndsWithItsCode)
{
    // The last code differs from the others to show that the result is that of the final attempt,
    // not of the first.
    embedded.genomeResults = {4, 4, 4, 4, 4, 9};
    Individual individual(TaggedGenome(3));
    EXPECT_EQ(9, individual.Evaluate(&context, &embedded, nullptr, nullptr));
    EXPECT_EQ(6, embedded.genomeUploads);
    EXPECT_EQ(nullptr, embedded.GetNeuralNetwork());
    EXPECT_TRUE(embedded.startCalls.empty());

    // Five refusals are still followed by a successful upload.
    embedded.genomeResults = {4, 4, 4, 4, 4};
    embedded.genomeUploads = 0;
    EXPECT_EQ(0, individual.Evaluate(&context, &embedded, nullptr, nullptr));
    EXPECT_EQ(6, embedded.genomeUploads);
}

TEST_F(EmbeddedEvaluationTest, AFailedEpochIsRepeatedAndTheBoardsFitnessIsAveragedPerCycle)
{
    context.epochs = 2;
    // The first epoch succeeds, the second fails with 3, and its repetition runs past the list and
    // succeeds. That makes three starts for two epochs.
    embedded.startResults = {0, 3};
    embedded.embeddedFitness = 25.0f;
    embedded.actualCycles = 97;
    Individual individual(TaggedGenome(3));
    ASSERT_EQ(0, individual.Evaluate(&context, &embedded, nullptr, nullptr));
    EXPECT_EQ((std::vector<std::string>{"100/10", "100/10", "100/10"}), embedded.startCalls);
    for (int e = 0; e < 2; ++e)
    {
        // 25 divided by the 100 planned cycles. Dividing by the 97 the board reports would give
        // about 0.258; that number is only stored as the cycle count.
        EXPECT_FLOAT_EQ(0.25f, individual.GetEpochFitness()[e]);
        EXPECT_EQ(97, individual.GetEpochCycles()[e]);
    }
    EXPECT_FLOAT_EQ(0.25f, individual.GetFitness());
    EXPECT_EQ(nullptr, embedded.GetNeuralNetwork());
    const std::vector<wxString> expected = {
        "-- NumCycles: 100 ",
        "-- Epoch 0",
        "--- InitEpoch",
        "--- StartEmbeddedEpoch (numCycles=100, cycleTime=10ms, waiting for 1s)",
        "-- 97 cycles, fitness 0.250",
        "-- Epoch 1",
        "--- InitEpoch",
        "--- StartEmbeddedEpoch (numCycles=100, cycleTime=10ms, waiting for 1s)",
        "-- Repeating the same epoch a second time.",
        "-- Epoch 1",
        "--- InitEpoch",
        "--- StartEmbeddedEpoch (numCycles=100, cycleTime=10ms, waiting for 1s)",
        "-- 97 cycles, fitness 0.250",
        "- Fitness: 0.250",
    };
    EXPECT_EQ(expected, status.Lines()) << status.Dump();
}

TEST_F(EmbeddedEvaluationTest, AFailedEpochAfterAStopRequestEndsTheEvaluation)
{
    // The request arrives while the board runs the epoch.
    struct StoppingExperiment : EmbeddedExperiment
    {
        TestContext* context = nullptr;
        signed char StartEmbeddedEpoch(unsigned short n, unsigned short c) override
        {
            // Withdraws the permission to go on before the start reports failure, so the
            // evaluation sees both at once. The stop must win: it returns -1 after a single start,
            // where a failure alone would be repeated.
            context->proceed = false;
            return EmbeddedExperiment::StartEmbeddedEpoch(n, c);
        }
    } stopping;
    stopping.context = &context;
    stopping.recordCalls = false;
    stopping.startResults = {3};
    Individual individual(TaggedGenome(3));
    EXPECT_EQ(-1, individual.Evaluate(&context, &stopping, nullptr, nullptr));
    EXPECT_EQ(1u, stopping.startCalls.size());
    EXPECT_EQ(nullptr, stopping.GetNeuralNetwork());
    EXPECT_FALSE(status.Contains("Repeating"));
}

TEST_F(EmbeddedEvaluationTest, ThePreparationIsPacedEvenInThisMode)
{
    context.cycleTime = 40;
    embedded.prepSteps = 3;
    Individual individual(TaggedGenome(3));
    const Clock::time_point start = Clock::now();
    ASSERT_EQ(0, individual.Evaluate(&context, &embedded, nullptr, nullptr));
    // Three preparation steps, each more than 40 ms after the last, take over 120 ms in total.
    EXPECT_GT(Ms(Clock::now() - start), 3 * 40.0);
}
} // namespace
