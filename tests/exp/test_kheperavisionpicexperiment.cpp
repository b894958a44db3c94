// Vision navigation for the extension board's embedded network: the robot
// set-up with its dummy inputs, the epoch preparation behind the virtual
// wall, the input vector, the wheel commands, the fitness on the computer
// and on the board, the genome upload and the settings.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exp/kheperavisionpicexperiment.h"
#include "experimentcycle.h"
#include "expnetwork.h"
#include "nn/picspiking/picnn.h"
#include "robot/koala.h"
#include "standinkhepera.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"

namespace
{
// The stand-in Khepera with a board that takes genomes and reports epochs.
class BoardStandIn : public StandInKhepImpl
{
public:
    // The mask is passed by pointer, so this object works on the mask its robot owns.
    BoardStandIn(unsigned int* sensorMask, unsigned char numVision) : StandInKhepImpl(sensorMask, numVision) {}

    std::vector<unsigned char> genome;
    std::vector<std::pair<int, int>> epochs;
    // The results the board will report. A test must set them before StartEmbeddedEpoch, which
    // copies them at that moment.
    unsigned short reportedCycles = 0, reportedFitness = 0;

    signed char SetEmbeddedGenome(unsigned char* buffer, unsigned short size) override
    {
        // Copies the bytes, so the uploaded genome can still be compared after the caller's buffer
        // has changed or gone.
        genome.assign(buffer, buffer + size);
        return 0;
    }
    signed char StartEmbeddedEpoch(unsigned short numCycles, unsigned short cycleTime) override
    {
        // The epoch is over as soon as it starts: the call is noted and the prepared results are
        // filled in at once, so no test has to wait for a board.
        epochs.emplace_back(numCycles, cycleTime);
        mActualEmbeddedNumCycles = reportedCycles;
        mEmbeddedFitness = reportedFitness;
        return 0;
    }
};

class BoardKhepera : public Khepera
{
public:
    // Puts the board implementation into an ordinary Khepera and brings the robot up over a
    // scripted link. The link is attached and marked as connected before Initialize runs.
    explicit BoardKhepera(unsigned char numVision)
    {
        std::unique_ptr<BoardStandIn> impl(new BoardStandIn(&mSensorMask, numVision));
        // The plain pointer must be taken before the move, which hands ownership to the robot and
        // leaves impl empty.
        mBoard = impl.get();
        SetImpl(std::move(impl));
        SetCommLink(&mLink);
        mLink.SetConnected(true);
        Initialize();
    }
    BoardStandIn& Board() { return *mBoard; }

private:
    ScriptedLink mLink;
    // Not owned: it points to the implementation held by the base class and is valid as long as
    // that one is not replaced.
    BoardStandIn* mBoard;
};

class KheperaVisionPicTest : public ::testing::Test
{
protected:
    // Called by the tests rather than from SetUp because they need different camera sizes. A
    // failed ASSERT in here leaves only this method, so the calling test would carry on.
    void Prepare(unsigned char numVision)
    {
        mRobot.reset(new StandInKhepera(numVision));
        mExperiment.SetRobot(mRobot.get());
        ASSERT_EQ(0, mExperiment.InitRobot()) << mStatus.Dump();
    }
    StandInKhepImpl& Robot() { return mRobot->StandIn(); }

    // The robot is declared before the experiment and so destroyed after it, which keeps the
    // experiment's raw pointer valid to the end.
    CaptureStatus mStatus;
    std::unique_ptr<StandInKhepera> mRobot;
    KheperaVisionPicExperiment mExperiment;
};
} // namespace

TEST_F(KheperaVisionPicTest, InitRobotCountsTheDummyInputsAndRefusesWhatTheNetworkCannotTake)
{
    EXPECT_EQ("Vision-based navigation with Khepera and PIC-NN", mExperiment.GetDesc());
    EXPECT_EQ("experiment-kheperavisionpic", mExperiment.GetXMLName());
    EXPECT_EQ(32, mExperiment.GetNumSensorNeurons());
    EXPECT_EQ(2, mExperiment.GetNumOutputNeurons());

    struct Case
    {
        unsigned char pixels;
        signed char result;
        const char* message;
    };
    // The network has 32 inputs, so the dummies are 32 minus the pixels: 24 pixels leave 8 and 32
    // leave none. 33 is the first count that is refused.
    const Case cases[] = {
        {24, 0, "KheperaVisionPicExperiment - 8 pixels are dummy inputs"},
        {32, 0, "KheperaVisionPicExperiment - 0 pixels are dummy inputs"},
        {16, 0, "KheperaVisionPicExperiment - 16 pixels are dummy inputs"},
        {33, KheperaVisionPicExperiment::ERR_TOO_MANY_PIXELS,
         "KheperaVisionPicExperiment - Error: the PIC-NN has only 32 inputs."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        mStatus.Clear();
        StandInKhepera robot(c.pixels);
        // Starts with a sensor the experiment does not use, to show that InitRobot removes it. The
        // mask is checked for the refused camera too, so it has to be set even when InitRobot
        // returns an error.
        robot.SetSensorMask(SENSOR_AMBIENT);
        mExperiment.SetRobot(&robot);
        EXPECT_EQ(c.result, mExperiment.InitRobot());
        EXPECT_TRUE(mStatus.Contains(c.message)) << mStatus.Dump();
        EXPECT_EQ((unsigned)(SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_VISION), robot.GetSensorMask());
        if (c.result == 0)
        {
            EXPECT_EQ(32 - c.pixels, mExperiment.GetNumDummyInputs());
        }
        // The robot ends with this pass of the loop, so the experiment must let go of it first.
        mExperiment.SetRobot(nullptr);
    }

    // Delta positions stay when they were enabled.
    StandInKhepera withOdometry(25);
    withOdometry.SetSensorMask(SENSOR_DELTA_POSITION);
    mExperiment.SetRobot(&withOdometry);
    ASSERT_EQ(0, mExperiment.InitRobot());
    EXPECT_EQ(75u, withOdometry.GetSensorMask());

    Koala koala;
    mExperiment.SetRobot(&koala);
    EXPECT_EQ(KheperaVisionPicExperiment::ERR_NOT_KHEPERA, mExperiment.InitRobot());
    mExperiment.SetRobot(nullptr);
}

TEST_F(KheperaVisionPicTest, EveryEpochBeginsWithTwentyReflexCyclesThenTheVirtualWallGoesOn)
{
    Prepare(25);
    Robot().distances.assign(8, 0);
    // Cycles 0 to 19 each return 1, meaning not ready, and send exactly one motor command.
    for (unsigned short cycle = 0; cycle < KheperaVisionPicExperiment::REFLEX_CYCLES; ++cycle)
    {
        SCOPED_TRACE(cycle);
        EXPECT_EQ(1, mExperiment.InitEpoch(cycle));
        ASSERT_EQ(cycle + 1u, Robot().motors.size());
        // Nothing in sight: the reflex drives forward.
        EXPECT_GT(Robot().motors.back().first, 0);
        EXPECT_GT(Robot().motors.back().second, 0);
    }
    EXPECT_EQ(0, mExperiment.InitEpoch(20));
    EXPECT_EQ(0, mExperiment.InitEpoch(21));
    EXPECT_EQ(20u, Robot().motors.size()) << "the network drives from cycle 20 on";
    // The wall is switched off once for all twenty reflex cycles, but switched on by each of the
    // two calls that return 0, hence two true entries.
    const std::vector<std::pair<int, bool>> flags = {{0, false}, {0, true}, {0, true}};
    EXPECT_EQ(flags, Robot().flags);
}

TEST_F(KheperaVisionPicTest, RealPixelsAreScaledAndTheMissingOnesAreOneHalf)
{
    Prepare(24);
    std::vector<unsigned char> pixels(24);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (unsigned char)(i * 10);
    // Replaces 230 with 255 so that the full scale is covered as well: the pixels run 0, 10, ...
    // 220 and then 255, which must arrive as 1.
    pixels[23] = 255;
    Robot().vision = pixels;
    ASSERT_EQ(0, mRobot->ReadSensors());
    FixedOutputNetwork network(32, std::vector<float>(2, 0.5f));
    mExperiment.SetNeuralNetwork(&network);
    ASSERT_EQ(0, mExperiment.SetNNInput());
    mExperiment.SetNeuralNetwork(nullptr);
    ASSERT_EQ(32u, network.lastInput.size());
    for (size_t i = 0; i < 24; ++i)
        EXPECT_FLOAT_EQ(pixels[i] / 255.0f, network.lastInput[i]) << i;
    // The 8 inputs without a pixel follow the real ones and get one half, the middle of the input
    // range.
    for (size_t i = 24; i < 32; ++i)
        EXPECT_FLOAT_EQ(0.5f, network.lastInput[i]) << i;
}

TEST_F(KheperaVisionPicTest, WheelCommandsAreTwiceTheScaledSwingTruncatedAndLimited)
{
    Prepare(25);
    struct Case
    {
        int scale;
        float o0, o1;
        int left, right;
    };
    // The command is 2 * (output - 0.5) * scale. With scale 12, 0.3 gives -4.8 and so -4, and 0.99
    // gives 11.76 and so 11. With scale 127, an output of 1.5 would give 254 and is held at 127.
    const Case cases[] = {
        {12, 0.5f, 0.5f, 0, 0},   {12, 1.0f, 0.0f, 12, -12}, {12, 0.75f, 0.3f, 6, -4},
        {12, 0.99f, 0.01f, 11, -11}, // truncated toward zero
        {127, 1.0f, 0.0f, 127, -127}, {127, 1.5f, -0.5f, 127, -127}, // outputs beyond 0 ... 1 stay in a byte
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.o0 << " " << c.o1);
        ASSERT_TRUE(mExperiment.SetMotorScale(c.scale));
        EXPECT_EQ(std::make_pair(c.left, c.right), WheelCommandFor(mExperiment, *mRobot, 32, {c.o0, c.o1}));
    }
    // The scale may be 1 to 127 here. A refused value changes nothing, so the 127 of the last case
    // is still in place.
    EXPECT_FALSE(mExperiment.SetMotorScale(0));
    EXPECT_FALSE(mExperiment.SetMotorScale(128));
    EXPECT_EQ(127, mExperiment.GetMotorScale());
}

TEST_F(KheperaVisionPicTest, FitnessRewardsForwardMotionOnTheComputerAndOnTheBoard)
{
    Prepare(25);
    struct Case
    {
        signed char left, right;
        float fitness;
    };
    // The score is the sum of both speeds divided by 24, and never below 0: 12 and -6 give 6 / 24
    // = 0.25, while -12 and 6 sum to -6 and score 0.
    const Case cases[] = {{12, 12, 1.0f}, {6, 0, 0.25f}, {12, -6, 0.25f}, {-12, 6, 0.0f}, {0, 0, 0.0f}};
    for (const Case& c : cases)
    {
        Robot().speedLeft = c.left;
        Robot().speedRight = c.right;
        ASSERT_EQ(0, mRobot->ReadSensors());
        EXPECT_FLOAT_EQ(c.fitness, mExperiment.ComputeFitness()) << (int)c.left << " " << (int)c.right;
    }

    // The board reports the sum of its cycles' forward speeds.
    BoardKhepera board(25);
    mExperiment.SetRobot(&board);
    ASSERT_EQ(0, mExperiment.InitRobot());
    board.Board().reportedCycles = 40;
    board.Board().reportedFitness = 480;
    ASSERT_EQ(0, mExperiment.StartEmbeddedEpoch(40, 25));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{40, 25}}), board.Board().epochs);
    EXPECT_EQ(40, mExperiment.GetActualEmbeddedNumCycles());
    // The division by 12 and by 2 puts the board's total on the scale of ComputeFitness. 480 over
    // 40 cycles is a speed sum of 12 per cycle, worth 0.5 each, and 40 times 0.5 is 20.
    EXPECT_FLOAT_EQ(480.0f / 12 / 2, mExperiment.GetEmbeddedFitness());
    mExperiment.SetRobot(nullptr);
}

TEST_F(KheperaVisionPicTest, UploadsTheEmbeddedNetworksGenomeAndRefusesAnyOtherNetwork)
{
    BoardKhepera board(25);
    mExperiment.SetRobot(&board);
    ASSERT_EQ(0, mExperiment.InitRobot());

    // A network without the embedded interface is turned down before anything is sent, so the
    // board's genome stays empty.
    FixedOutputNetwork plain(32, {0.5f, 0.5f});
    mExperiment.SetNeuralNetwork(&plain);
    EXPECT_EQ(KheperaVisionPicExperiment::ERR_NOT_EMBEDDED, mExperiment.SetEmbeddedGenome());
    EXPECT_TRUE(mStatus.Has("KheperaVisionPicExperiment - This NN has no IEmbeddedNN interface.")) << mStatus.Dump();
    EXPECT_TRUE(board.Board().genome.empty());

    PicNN network(2);
    ASSERT_TRUE(network.GetEmbeddedGenomeBuffer());
    std::vector<unsigned char> genome(network.GetEmbeddedGenomeBufferSize());
    for (size_t i = 0; i < genome.size(); ++i)
        genome[i] = (unsigned char)(i * 37 + 5);
    network.SetEmbeddedGenomeBuffer(genome.data());
    mExperiment.SetNeuralNetwork(&network);
    ASSERT_EQ(0, mExperiment.SetEmbeddedGenome());
    EXPECT_EQ(41u, board.Board().genome.size());
    EXPECT_EQ(genome, board.Board().genome);
    mExperiment.SetNeuralNetwork(nullptr);
    mExperiment.SetRobot(nullptr);
}

TEST_F(KheperaVisionPicTest, LogsEveryInputAndOutput)
{
    Prepare(30);
    Robot().vision.assign(30, 51);
    ASSERT_EQ(0, mRobot->ReadSensors());
    ASSERT_EQ(0, mExperiment.SetNNInput());
    // Leaves 0.25 and 1.00 as the last outputs. Inputs and outputs are thus in place before
    // logging, and the logged cycle itself has nothing to do.
    WheelCommandFor(mExperiment, *mRobot, 32, {0.25f, 1.0f});
    const std::string log = LogOfOneCycle(mExperiment, [] {});
    std::string expected = "NeuronInput[0..32] Output[0..2]\n";
    // 51 / 255 is 0.20 for the 30 real pixels; the two dummy inputs follow as 0.50, then the two
    // outputs.
    for (int i = 0; i < 30; ++i)
        expected += "0.20 ";
    expected += "0.50 0.50 0.25 1.00 \n";
    EXPECT_NE(std::string::npos, log.find(expected)) << log;
}

TEST_F(KheperaVisionPicTest, SettingsRoundTripAndKeepTheScaleOnAValueOutOfRange)
{
    ASSERT_TRUE(mExperiment.SetMotorScale(40));
    const std::string saved = SaveToText(mExperiment);
    EXPECT_NE(std::string::npos, saved.find("<experiment-kheperavisionpic motor_scale=\"40\">")) << saved;
    KheperaVisionPicExperiment loaded;
    ASSERT_TRUE(LoadFromText(saved, loaded));
    EXPECT_EQ(40, loaded.GetMotorScale());

    // Both values are loaded into the object that already holds 40, so a refused value must keep
    // the current scale and not fall back to the default.
    for (const char* value : {"0", "200"})
    {
        mStatus.Clear();
        const std::string text = std::string("<experiment-kheperavisionpic motor_scale=\"") + value +
                                 "\">  </experiment-kheperavisionpic>";
        ASSERT_TRUE(LoadFromText(text, loaded));
        EXPECT_EQ(40, loaded.GetMotorScale()) << value;
        EXPECT_TRUE(mStatus.Contains("motor_scale")) << mStatus.Dump();
    }
}
