// Obstacle avoidance with the Khepera: the reflex start of every epoch, the
// network's inputs and motor commands, the fitness and the settings.
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exp/kheperaexperiment.h"
#include "expnetwork.h"
#include "robot/khepera.h"
#include "robot/koala.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/scriptedlink.h"

namespace
{
// Drives the experiment against a scripted link. A test queues the robot's reply lines, calls one
// experiment step, and compares the command strings that went out or the values the step left
// behind. The constructor joins link, robot and experiment in that order and expects InitRobot to
// return 0, so each test starts from a robot that was accepted. Sensor replies have to be read
// through the robot before the input or fitness steps can use them. The fixture builds the network
// but does not attach it, because some cases need the experiment without one.
class KheperaExperimentTest : public ::testing::Test
{
protected:
    KheperaExperimentTest() : mNetwork(MakeTestPerceptron())
    {
        mRobot.SetCommLink(&mLink);
        mRobot.Initialize();
        mLink.SetConnected(true);
        mExperiment.SetRobot(&mRobot);
        EXPECT_EQ(0, mExperiment.InitRobot());
    }
    std::vector<std::string> Sent() const
    {
        // Plain UTF-8 strings let the tests compare with ordinary literals and print readable
        // failures.
        std::vector<std::string> lines;
        for (const wxString& s : mLink.SentStrings())
            lines.push_back(std::string(s.utf8_str()));
        return lines;
    }
    // The outputs of the test perceptron for an all-zero input.
    void ComputeOnZeros()
    {
        float zeros[8] = {};
        mNetwork->SetInput(zeros);
        mNetwork->Compute();
    }
    CaptureStatus mStatus;
    ScriptedLink mLink;
    Khepera mRobot;
    KheperaExperiment mExperiment;
    std::unique_ptr<Perceptron> mNetwork;
};

using Lines = std::vector<std::string>;

// True when both speeds were converted. On false, left or right may still be unset, so callers
// assert the result before they use the numbers. The newline in the format matches any run of
// white space, even none, so it does not prove that the command was terminated.
bool ParseWheels(const std::string& line, int& left, int& right)
{
    return std::sscanf(line.c_str(), "D,%d,%d\n", &left, &right) == 2;
}
} // namespace

TEST_F(KheperaExperimentTest, ShapeAndRobotSetUp)
{
    EXPECT_EQ(8, mExperiment.GetNumSensorNeurons());
    EXPECT_EQ(4, mExperiment.GetNumOutputNeurons());
    EXPECT_EQ(20, mExperiment.GetMotorScale());
    EXPECT_EQ("Infrared Braitenberg", mExperiment.GetDesc());
    EXPECT_EQ(std::vector<float>(8, 0.0f), mExperiment.GetNeuronInput());
    // Only wheel speeds and distances are read.
    EXPECT_EQ((unsigned)(SENSOR_SPEED | SENSOR_DISTANCE), mRobot.GetSensorMask());

    // A Koala can be passed to SetRobot as well, so the refusal has to come from InitRobot, with
    // code 1.
    Koala other;
    mExperiment.SetRobot(&other);
    EXPECT_EQ(1, mExperiment.InitRobot());
    EXPECT_TRUE(mStatus.Has("KheperaExperiment - The robot is not a Khepera. Error code: 1")) << mStatus.Dump();
}

TEST_F(KheperaExperimentTest, EveryEpochBeginsWithTenReflexCycles)
{
    // A result of 1 asks for another preparation call with the next cycle number. Cycles 0 to 9
    // return 1 and cycle 10 returns 0, which ends the preparation.
    for (unsigned short cycle = 0; cycle < 10; ++cycle)
    {
        SCOPED_TRACE(cycle);
        mLink.ClearSent();
        // One reflex cycle makes two exchanges, distances first and then the motor command, so
        // both replies are queued in that order.
        mLink.ReplyLine("n,0,0,0,0,0,0,0,0\r\n").ReplyLine("d\r\n");
        EXPECT_EQ(1, mExperiment.InitEpoch(cycle));
        const Lines sent = Sent();
        ASSERT_EQ(2u, sent.size());
        EXPECT_EQ("N\n", sent[0]);
        // Nothing in sight: the reflex drives slowly forward at full speed factor.
        int left, right;
        ASSERT_TRUE(ParseWheels(sent[1], left, right)) << sent[1];
        EXPECT_GE(left, 2);
        EXPECT_LE(left, 10);
        EXPECT_GE(right, 0);
        EXPECT_LE(right, 9);
    }
    // Without this the commands of cycle 9 would still be listed and the check for silence in
    // cycle 10 would fail.
    mLink.ClearSent();
    EXPECT_EQ(0, mExperiment.InitEpoch(10));
    EXPECT_TRUE(Sent().empty());
    // Nothing left over means that the ten cycles consumed all twenty queued replies.
    EXPECT_EQ(0u, mLink.UnreadReplyLines());
}

TEST_F(KheperaExperimentTest, AReflexCycleWithoutAReadingSendsNoMotorCommand)
{
    // No reply to the distance request.
    EXPECT_EQ(1, mExperiment.InitEpoch(3));
    // The result is still 1, so a failed reading uses up its cycle instead of ending the
    // preparation.
    EXPECT_EQ(Lines{"N\n"}, Sent());
}

TEST_F(KheperaExperimentTest, TheReflexTurnsAwayFromAnObstacle)
{
    // The third sensor reports 1023. The expected left speed above 10 lies outside the range of
    // the plain forward drive, so that drive cannot pass here, and the opposite right speed makes
    // the robot turn on the spot.
    mLink.ReplyLine("n,0,0,1023,0,0,0,0,0\r\n").ReplyLine("d\r\n");
    EXPECT_EQ(1, mExperiment.InitEpoch(0));
    int left, right;
    // at() throws if no motor command was sent, where an index would read past the end.
    ASSERT_TRUE(ParseWheels(Sent().at(1), left, right));
    EXPECT_GT(left, 10);
    EXPECT_EQ(-left, right);
}

TEST_F(KheperaExperimentTest, InputsAreTheDistancesScaledToUnitAndReachTheNetwork)
{
    // The readings are divided by 4 to fit a byte and then by 255: 1023 gives 255 and so 1.0, 512
    // gives 128, and 20 gives 5.
    mLink.ReplyLine("n,1023,0,512,4,8,12,16,20\r\n");
    // SetNNInput works on the readings the robot already holds, so this read has to come first.
    ASSERT_EQ(0, mRobot.ReadDistanceSensors());
    mExperiment.SetNeuralNetwork(mNetwork.get());
    EXPECT_EQ(0, mExperiment.SetNNInput());
    const std::vector<float>& input = mExperiment.GetNeuronInput();
    EXPECT_FLOAT_EQ(1.0f, input[0]);
    EXPECT_FLOAT_EQ(0.0f, input[1]);
    EXPECT_FLOAT_EQ(128 / 255.0f, input[2]);
    EXPECT_FLOAT_EQ(5 / 255.0f, input[7]);
    mNetwork->Compute();
    // Output 0 of the test network is input 0 plus a bias of 2.
    EXPECT_FLOAT_EQ(Sigmoid(3.0f), mNetwork->GetOutputValue(0));
}

TEST_F(KheperaExperimentTest, OutputDifferencesTimesTheMotorScaleDriveTheWheels)
{
    struct Case
    {
        int motorScale;
        bool network;
        const char* sent;
    };
    // Outputs on a zero input: s(2) - s(-2) = 0.7616 left, s(-1) - s(1) = -0.4621 right.
    const Case cases[] = {
        {20, true, "D,15,-9\n"},
        {127, true, "D,96,-58\n"},
        {1, true, "D,0,0\n"},
        {20, false, "D,0,0\n"},
    };
    // Products are cut toward zero, not rounded: 127 * 0.7616 = 96.7 becomes 96 and 127 * -0.4621
    // = -58.7 becomes -58. At scale 1 both fall to 0. Without a network the wheels are stopped.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sent);
        ASSERT_TRUE(mExperiment.SetMotorScale(c.motorScale));
        ComputeOnZeros();
        mExperiment.SetNeuralNetwork(c.network ? mNetwork.get() : nullptr);
        mLink.ClearSent();
        mLink.ReplyLine("d\r\n");
        EXPECT_EQ(0, mExperiment.ProcessNNOutput());
        EXPECT_EQ(Lines{c.sent}, Sent());
    }
    // The robot's code is the result.
    mLink.SetConnected(false);
    EXPECT_EQ(1, mExperiment.ProcessNNOutput());
}

TEST_F(KheperaExperimentTest, OutputsThatAreNoNumbersStopTheWheels)
{
    struct Case
    {
        float bias;
        const char* sent;
    };
    // Outputs 0 and 2 get the bias, outputs 1 and 3 stay at sigmoid(0) = 0.5.
    const Case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), "D,0,0\n"},
        {1e6f, "D,63,63\n"},
        {-1e6f, "D,-63,-63\n"},
    };
    ASSERT_TRUE(mExperiment.SetMotorScale(127));
    // A huge bias saturates the sigmoid at 1 or 0, so the difference is 0.5 or -0.5, and 127 * 0.5
    // = 63.5 is cut to 63. A NaN has no defined conversion to an integer, so it has to become 0
    // before the cast.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sent);
        Perceptron network(8, 4);
        // Four outputs with eight input weights and one bias each make 36 values, zeroed by the
        // empty parentheses. The biases follow the 32 input weights, so output k has its bias at
        // index 32 + k.
        float* weights = new float[4 * 9]();
        weights[4 * 8 + 0] = c.bias;
        weights[4 * 8 + 2] = c.bias;
        network.SetWeights(weights);
        float zeros[8] = {};
        network.SetInput(zeros);
        network.Compute();
        mExperiment.SetNeuralNetwork(&network);
        mLink.ClearSent();
        mLink.ReplyLine("d\r\n");
        EXPECT_EQ(0, mExperiment.ProcessNNOutput());
        EXPECT_EQ(Lines{c.sent}, Sent());
        // The network lives for one pass of the loop while the experiment lives on, so it is
        // detached before it is destroyed.
        mExperiment.SetNeuralNetwork(nullptr);
    }
}

TEST_F(KheperaExperimentTest, FitnessRewardsFastStraightForwardMotion)
{
    struct Case
    {
        int motorScale;
        int left, right;
        float fitness;
    };
    const Case cases[] = {
        {20, 20, 20, 1.0f},   {20, 0, 0, 0.5f},      {20, 20, -20, 0.3f},
        {20, -20, -20, 0.6f}, {20, 10, 0, 0.5f},     {127, 127, 127, 1.0f},
        {50, 25, 50, 0.1f * 0.75f + 0.5f * 0.75f + 0.4f * 0.75f},
    };
    // With speeds v divided by the motor scale, the score is 0.1 * mean |v| + 0.5 * (1 - |vl - vr|
    // / 2) + 0.4 * mean forward v, where a backward wheel counts as 0 in the last term. For 20 and
    // -20 at scale 20 that is 0.1 + 0 + 0.2 = 0.3.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.right << " at " << c.motorScale);
        ASSERT_TRUE(mExperiment.SetMotorScale(c.motorScale));
        // The score uses the speeds the robot measured, not the ones commanded, so they are fed in
        // as an encoder reply.
        mLink.ReplyLine(wxString::Format("e,%d,%d\r\n", c.left, c.right));
        ASSERT_EQ(0, mRobot.ReadEncoders());
        EXPECT_NEAR(c.fitness, mExperiment.ComputeFitness(), 1e-6f);
    }
}

TEST(KheperaExperimentSettings, MotorScaleOutsideWhatFitsAByteKeepsTheCurrentValue)
{
    CaptureStatus status;
    KheperaExperiment saved;
    ASSERT_TRUE(saved.SetMotorScale(55));
    const std::string text = SaveToText(saved);
    EXPECT_EQ(" <experiment-khepera motor_scale=\"55\"> </experiment-khepera>", text);

    struct Case
    {
        const char* value;
        int loaded;
    };
    const Case cases[] = {{"55", 55}, {"1", 1}, {"127", 127}, {"128", 33},
                          {"300", 33}, {"0", 33}, {"-5", 33}, {"abc", 33}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        status.Clear();
        KheperaExperiment loaded;
        // 33 is neither the default 20 nor a value in the table, so finding it after the load
        // proves that the current value was kept.
        ASSERT_TRUE(loaded.SetMotorScale(33));
        const std::string file = " <experiment-khepera motor_scale=\"" + std::string(c.value) + "\"> </experiment-khepera>";
        ASSERT_TRUE(LoadFromText(file, loaded));
        EXPECT_EQ(c.loaded, loaded.GetMotorScale());
        // Checks both directions: a refused value is reported and an accepted one is not. The load
        // itself succeeds in either case.
        EXPECT_EQ(c.loaded == 33, status.Contains("KheperaExperiment - motor_scale")) << status.Dump();
    }
    // A file without the attribute keeps the scale too.
    KheperaExperiment loaded;
    ASSERT_TRUE(LoadFromText(" <experiment-khepera> </experiment-khepera>", loaded));
    EXPECT_EQ(20, loaded.GetMotorScale());
    EXPECT_FALSE(loaded.SetMotorScale(0));
    EXPECT_FALSE(loaded.SetMotorScale(128));
}
