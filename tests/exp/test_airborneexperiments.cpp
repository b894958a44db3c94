// The airship's and the flyer's experiments: the airship's against the
// arena's stand-in for its board over the real Serial Port link, in the
// normal cycle and in embedded evaluation (the board refusing uploads and
// epoch starts), and the flyer's, which scores nothing yet.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "exp/glidraexperiment.h"
#include "exp/skyla2experiment.h"
#include "expnetwork.h"
#include "ga/ievaluationcontext.h"
#include "ga/individual.h"
#include "nn/nntestcontext.h"
#include "robot/dummy.h"
#include "robot/glidra.h"
#include "robot/skyla2.h"
#include "support/airborneboard.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "utils/logger.h"

namespace
{
// The driver's side of an embedded evaluation: one epoch of 1 s in 20 ms cycles.
class EmbeddedContext : public IEvaluationContext
{
public:
    explicit EmbeddedContext(NeuralNetworkFactory* nnFactory) : factory(nnFactory) {}
    // One second in cycles of 20 ms gives 1000 / 20 = 50 cycles, the count the embedded tests
    // expect in the start line of the epoch and in GetEpochCycles.
    unsigned int GetLifetime() override { return 1; }
    unsigned int GetCycleTime() override { return 20; }
    unsigned short GetNumEpochs() override { return 1; }
    EvoMode GetEvoMode() override { return EMBEDDED_NN; }
    NeuralNetworkFactory* GetNNFactory() override { return factory; }
    bool ContinueRun() override { return true; }
    void NotifyView() override {}
    NeuralNetworkFactory* factory;
};

// Connects an airship to a board over a port and gives it to the experiment, so that the tests can
// run control cycles by hand. The members are destroyed in reverse order of declaration: the
// experiment goes before the robot it points to, the robot before its port, and the status capture
// last.
class Skyla2ExperimentTest : public ::testing::Test
{
protected:
    Skyla2ExperimentTest() : mBoard(11u, true, TIMING_LOCKSTEP, 0.1) {}
    void SetUp() override
    {
        // The count belongs to the class and not to one robot, so without the reset the failures
        // of an earlier test would carry over into this one.
        Skyla2::ResetFailureCount();
        mBoard.Reach(mPort);
        // Short waits: a board that stopped costs a quarter of a second.
        SerialTimeouts t;
        t.readIntervalMs = 5;
        t.readTotalMs = 5;
        mPort.SetTimeouts(t);
        mRobot.SetCommLink(&mPort);
        mRobot.SetSimulation(1);
        // Two values more than the network has inputs, so the tests can tell that the experiment
        // feeds the first six.
        mRobot.SetNumVision(8);
        mRobot.Initialize();
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_EQ(0, mRobot.Connect()) << mStatus.Dump();
        mExperiment.SetRobot(&mRobot);
        ASSERT_EQ(0, mExperiment.InitRobot());
    }
    void TearDown() override
    {
        // The networks are locals of the test bodies and are gone by now. A test that left its
        // network set, as the one for code 11 does, relies on this line to drop the pointer before
        // the disconnection.
        mExperiment.SetNeuralNetwork(nullptr);
        mRobot.Disconnect();
    }
    // One control cycle of the normal evaluation with `network`.
    void Cycle(NeuralNetwork& network)
    {
        // The order is act, sense, feed: the outputs are sent before the sensors are read, so the
        // vision and speed checked after a cycle were read after its command. A failed ASSERT
        // leaves only this method, and a loop in the caller goes on.
        mExperiment.SetNeuralNetwork(&network);
        ASSERT_EQ(0, mExperiment.ProcessNNOutput()) << mStatus.Dump();
        ASSERT_EQ(0, mExperiment.ReadSensors()) << mStatus.Dump();
        ASSERT_EQ(0, mExperiment.SetNNInput());
    }

    CaptureStatus mStatus;
    AirborneBoard<AirshipSession> mBoard;
    SerialPort mPort;
    Skyla2 mRobot;
    Skyla2Experiment mExperiment;
};
} // namespace

TEST_F(Skyla2ExperimentTest, OutputsDriveThePropellersAndTheSpeedScores)
{
    // (1, 0): forward 63, yaw -63.
    FixedOutputNetwork ahead(6, {1.0f, 0.0f});
    for (int i = 0; i < 10; ++i)
        Cycle(ahead);
    EXPECT_GT(mExperiment.ComputeFitness(), 0.0f);
    // The fitness of a cycle is the forward speed itself, unscaled, hence the exact comparison.
    EXPECT_EQ((float)mRobot.GetSpeed(), mExperiment.ComputeFitness());
    // The inputs are the first six vision bytes / 255.
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(mRobot.GetVisionData()[i], mExperiment.GetVisionValues()[i]);
        // A byte of 51 arrives as 0.2 and 255 as 1, so the inputs stay within 0 ... 1.
        EXPECT_FLOAT_EQ(mRobot.GetVisionData()[i] / 255.0f, ahead.lastInput[i]);
    }

    // Astern: the speed turns negative and scores 0.
    FixedOutputNetwork astern(6, {0.0f, 0.5f});
    // Twice the cycles of the first run: the airship still has the forward speed of those ten
    // cycles and must lose it before the sign can change.
    for (int i = 0; i < 20; ++i)
        Cycle(astern);
    EXPECT_LT(mRobot.GetSpeed(), 0);
    EXPECT_EQ(0.0f, mExperiment.ComputeFitness());

    mExperiment.SetNeuralNetwork(nullptr);
    mRobot.Disconnect();
    // The board is stopped before its model is read, so the value is the one it ended with.
    mBoard.Stop();
    EXPECT_EQ(0, mBoard.Inside().Model().GetFront()) << "the disconnection stops the propellers";
}

TEST_F(Skyla2ExperimentTest, OutputsOneAndZeroSendSixtyThreeBothWays)
{
    FixedOutputNetwork turn(6, {1.0f, 0.0f});
    mExperiment.SetNeuralNetwork(&turn);
    // One command is enough here, and no sensors are read: the outputs map to the propellers
    // directly, 1 to 63 and 0 to -63.
    ASSERT_EQ(0, mExperiment.ProcessNNOutput());
    mExperiment.SetNeuralNetwork(nullptr);
    // The robot is not disconnected first, since a disconnection stops the propellers and the 63
    // would read as 0.
    mBoard.Stop();
    EXPECT_EQ(63, mBoard.Inside().Model().GetFront());
    EXPECT_EQ(-63, mBoard.Inside().Model().GetYaw());
}

TEST_F(Skyla2ExperimentTest, ANetworkThatCannotRunOnTheBoardGivesCode11)
{
    FixedOutputNetwork plain(6, {0.5f, 0.5f});
    mExperiment.SetNeuralNetwork(&plain);
    // The network is examined before anything is uploaded: without the embedded interface the call
    // ends with its own code and a message.
    EXPECT_EQ(Skyla2Experiment::ERR_NOT_EMBEDDED, mExperiment.SetEmbeddedGenome());
    EXPECT_TRUE(mStatus.Has("Skyla2Experiment - This NN has no IEmbeddedNN interface.")) << mStatus.Dump();
}

// --- embedded evaluation against the board ---

class Skyla2EmbeddedTest : public Skyla2ExperimentTest
{
protected:
    // Each member takes the address of the one before it, so their declaration order matters. The
    // 6 inputs and 2 outputs are the shape that the airship's experiment uses.
    Skyla2EmbeddedTest() : mContext(6, 2), mFactory(&mContext), mDriver(&mFactory)
    {
        mFactory.GetGenomeLength();
    }
    // Counts whole lines that are equal to the text, not lines that contain it. The capture is not
    // cleared between evaluations, so counts add up within a test.
    int Count(const wxString& line) const
    {
        int n = 0;
        for (const wxString& l : mStatus.Lines())
            n += l == line ? 1 : 0;
        return n;
    }

    NNTestContext mContext;
    PicSigmNNFactory mFactory;
    EmbeddedContext mDriver;
    // The object returned by GenomeOfWeights lives until the end of this initializer, and its
    // pointer is used only in the constructor of the Genome.
    Individual mIndividual{new Genome(GenomeOfWeights(FLYING_WEIGHTS).get(), 0, 0)};
};

TEST_F(Skyla2EmbeddedTest, TheBoardFliesTheUploadedNetwork)
{
    ASSERT_EQ(0, mIndividual.Evaluate(&mDriver, &mExperiment, nullptr, nullptr)) << mStatus.Dump();
    EXPECT_EQ(50, mIndividual.GetEpochCycles()[0]);
    EXPECT_GT(mIndividual.GetFitness(), 0.0f);
    // The board reports a sum over the epoch, and the individual gets the mean per cycle: a sum of
    // 100 over 50 cycles would give 2.
    EXPECT_FLOAT_EQ(mRobot.GetEmbeddedFitness() / 50.0f, mIndividual.GetFitness());
    // Evaluate takes its network away from the experiment at the end, also when it fails, as the
    // next test checks.
    EXPECT_EQ(nullptr, mExperiment.GetNeuralNetwork());
}

TEST_F(Skyla2EmbeddedTest, SixRefusedUploadsEndTheEvaluationWithTheBoardsCode)
{
    // The first number counts refused uploads, the second refused epoch starts.
    mBoard.Inside().RefuseNext(6, 0);
    EXPECT_EQ(BoardLink::ERR_HEADER, mIndividual.Evaluate(&mDriver, &mExperiment, nullptr, nullptr));
    // Each refused upload logs one line, so six lines mean six attempts and no seventh.
    EXPECT_EQ(6, Count("BTervix - Incorrect packet header (0xAA,1) on receive acknowledge for set genome."))
        << mStatus.Dump();
    // The evaluation gave up before any epoch was started.
    EXPECT_EQ(0, Count("--- StartEmbeddedEpoch (numCycles=50, cycleTime=20ms, waiting for 1s)"));
    EXPECT_EQ(nullptr, mExperiment.GetNeuralNetwork());

    // Five refusals: the sixth upload goes through and the epoch runs.
    mBoard.Inside().RefuseNext(5, 0);
    EXPECT_EQ(0, mIndividual.Evaluate(&mDriver, &mExperiment, nullptr, nullptr)) << mStatus.Dump();
    // The six lines of the first evaluation are still in the capture: 6 + 5 = 11.
    EXPECT_EQ(11, Count("BTervix - Incorrect packet header (0xAA,1) on receive acknowledge for set genome."));
    EXPECT_GT(mIndividual.GetFitness(), 0.0f);
}

TEST_F(Skyla2EmbeddedTest, AFailedEpochStartIsRepeated)
{
    mBoard.Inside().RefuseNext(0, 1);
    ASSERT_EQ(0, mIndividual.Evaluate(&mDriver, &mExperiment, nullptr, nullptr)) << mStatus.Dump();
    EXPECT_EQ(1, Count("BTervix - Incorrect packet header (0xA0,1) on receive acknowledge for start epoch."))
        << mStatus.Dump();
    EXPECT_EQ(1, Count("-- Repeating the same epoch a second time."));
    // The refused start and its repetition log the same line, so two lines stand for one epoch
    // that ran.
    EXPECT_EQ(2, Count("--- StartEmbeddedEpoch (numCycles=50, cycleTime=20ms, waiting for 1s)"));
    EXPECT_EQ(2, Count("-- Epoch 0")) << "the same epoch again";
    EXPECT_EQ(0, Count("-- Epoch 1"));
    // The refused start adds no cycles: the epoch counts 50, not 100.
    EXPECT_EQ(50, mIndividual.GetEpochCycles()[0]);
    EXPECT_GT(mIndividual.GetFitness(), 0.0f);
}

// --- the flyer ---

TEST(GlidraExperimentTest, PreparesTenCyclesFeedsZerosAndScoresNothing)
{
    CaptureStatus status;
    Glidra robot;
    robot.Initialize();
    GlidraExperiment experiment;
    experiment.SetRobot(&robot);
    ASSERT_EQ(0, experiment.InitRobot());
    EXPECT_EQ((unsigned)(SENSOR_SPEED | SENSOR_VISION), robot.GetSensorMask());
    EXPECT_EQ(25, experiment.GetNumSensorNeurons());
    EXPECT_EQ(2, experiment.GetNumOutputNeurons());
    // InitEpoch returns 1 as long as it wants another preparation cycle and 0 when the epoch can
    // begin: calls 0 to 9 prepare, call 10 ends it.
    for (unsigned short c = 0; c < 10; ++c)
        EXPECT_EQ(1, experiment.InitEpoch(c)) << c;
    EXPECT_EQ(0, experiment.InitEpoch(10));

    // The network computes on 25 zeros; the flyer gets no command (it has
    // no link: a command would fail).
    FixedOutputNetwork network(25, {1.0f, 1.0f});
    // Both outputs are at 1, so a motor value that is still 0 at the end shows that they were not
    // passed on.
    experiment.SetNeuralNetwork(&network);
    EXPECT_EQ(0, experiment.ProcessNNOutput());
    EXPECT_EQ(0, experiment.SetNNInput());
    EXPECT_EQ(std::vector<float>(25, 0.0f), network.lastInput);
    EXPECT_EQ(0.0f, experiment.ComputeFitness());
    EXPECT_EQ(0, robot.GetMotorValue());
    // The network was declared after the experiment and is destroyed before it, so the pointer is
    // dropped first.
    experiment.SetNeuralNetwork(nullptr);
}

TEST(GlidraExperimentTest, RefusesAnotherRobot)
{
    CaptureStatus status;
    Dummy dummy;
    GlidraExperiment glidra;
    glidra.SetRobot(&dummy);
    // InitRobot checks the type of the robot that SetRobot accepted, and each experiment answers
    // with a code of its own.
    EXPECT_EQ(GlidraExperiment::ERR_NOT_GLIDRA, glidra.InitRobot());
    Skyla2Experiment skyla;
    skyla.SetRobot(&dummy);
    EXPECT_EQ(Skyla2Experiment::ERR_NOT_SKYLA2, skyla.InitRobot());
}

// Neither experiment has settings: each is an empty element of its own name.
TEST(AirborneExperimentSettings, EachIsAnEmptyElementOfItsName)
{
    Skyla2Experiment skyla;
    GlidraExperiment glidra;
    for (XMLSerializable* experiment : std::vector<XMLSerializable*>{&skyla, &glidra})
    {
        const std::string text = SaveToText(*experiment);
        const std::string name(experiment->GetXMLName().utf8_str());
        // The closing bracket directly after the name already rules out attributes in the opening
        // tag; the search for an equals sign covers the rest of the text.
        EXPECT_NE(std::string::npos, text.find("<" + name + ">")) << text;
        EXPECT_EQ(std::string::npos, text.find('=')) << "no attributes: " << text;
    }
    EXPECT_EQ("experiment-skyla2", skyla.GetXMLName());
    EXPECT_EQ("experiment-glidra", glidra.GetXMLName());
    EXPECT_EQ("Vision-based navigation with SkylaII", skyla.GetDesc());
    EXPECT_EQ("Vision-based navigation with Glidra", glidra.GetDesc());
}
