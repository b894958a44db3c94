// The hovering robot's experiment, through the real robot over a scripted link.
#include <memory>

#include <gtest/gtest.h>

#include "exp/mirabelexperiment.h"
#include "expnetwork.h"
#include "robot/dummy.h"
#include "robot/mirabel.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/scriptedlink.h"
#include "support/tempdir.h"
#include "utils/logger.h"

namespace
{
// The cast to int drops the fraction towards zero and does not round: 0.7616 * 127 = 96.7 becomes
// 96, and -0.4621 * 127 = -58.7 becomes -58.
signed char MotorByte(float value)
{
    return (signed char)(int)(value * 127.0f);
}

// Members are built in the order they are declared and destroyed in reverse, so the link outlives
// the robot and the robot outlives the experiment that was given its address.
class MirabelExperimentTest : public ::testing::Test
{
protected:
    MirabelExperimentTest() : mNetwork(MakeTestPerceptron())
    {
        mRobot.SetCommLink(&mLink);
        mRobot.Initialize();
        mLink.SetConnected(true);
        mExperiment.SetRobot(&mRobot);
    }
    CaptureStatus mStatus;
    ScriptedLink mLink;
    Mirabel mRobot;
    MirabelExperiment mExperiment;
    std::unique_ptr<Perceptron> mNetwork;
};
} // namespace

TEST_F(MirabelExperimentTest, OneCycleSendsTheOutputDifferencesWithZeroInputs)
{
    ASSERT_EQ(0, mExperiment.InitRobot());
    mExperiment.SetNeuralNetwork(mNetwork.get());
    EXPECT_EQ(0, mExperiment.InitEpoch(0));

    // Cycle 1: the outputs are still 0, so the motors get (0, 0, 1); the
    // experiment reads the sensors and SetNNInput reads them once more.
    mLink.Reply({0x91, 0x05, 0x10, 0x06, 0x10});
    ASSERT_EQ(0, mExperiment.ProcessNNOutput());
    ASSERT_EQ(0, mExperiment.ReadSensors());
    ASSERT_EQ(0, mExperiment.SetNNInput());
    // The altitude read from the robot does not reach the network: all eight inputs stay 0.
    EXPECT_EQ(std::vector<float>(8, 0.0f), mExperiment.GetNeuronInput());
    mNetwork->Compute();
    EXPECT_EQ(0.0f, mExperiment.ComputeFitness());
    // One motor command of five bytes, then one 10 for each of the two sensor reads.
    EXPECT_EQ("91 03 00 00 7F 10 10", mLink.SentHex());
    // The first read delivered 5 and the second 6, so the value left is that of the read inside
    // SetNNInput.
    EXPECT_EQ(6, mRobot.GetAltitude());

    // Cycle 2: o0 - o1 and o2 - o3 of the zero input.
    mLink.ClearSent();
    // Only the answer to the motor command is scripted, because this cycle stops before any sensor
    // read.
    mLink.Reply({0x91});
    // Sends what Compute produced at the end of cycle 1; outputs reach the motors one cycle late.
    ASSERT_EQ(0, mExperiment.ProcessNNOutput());
    float m0 = Sigmoid(2.0f) - Sigmoid(-2.0f);
    float m1 = Sigmoid(-1.0f) - Sigmoid(1.0f);
    EXPECT_EQ(ScriptedLink::Hex({0x91, 0x03, (unsigned char)MotorByte(m0), (unsigned char)MotorByte(m1), 0x7F}),
              mLink.SentHex());
    // The same bytes as literals, so an error in MotorByte or Sigmoid can't hide in both sides: 96
    // is 60, and -58 is 256 - 58 = 198, or C6.
    EXPECT_EQ("91 03 60 C6 7F", mLink.SentHex());
}

TEST_F(MirabelExperimentTest, TheRobotsFailureIsTheExperimentsResult)
{
    ASSERT_EQ(0, mExperiment.InitRobot());
    // The robot answers 0x90 where the good cycles answer 0x91, which makes the motor command
    // fail.
    mLink.Reply({0x90});
    EXPECT_EQ(7, mExperiment.ProcessNNOutput());
    // A failed read in SetNNInput does not matter; the inputs are zero anyway.
    EXPECT_EQ(0, mExperiment.SetNNInput());
    // The scripted reply is used up, so this read times out, and the experiment hands on the
    // robot's code unchanged.
    EXPECT_EQ(ScriptedLink::TIMEOUT + 3, mExperiment.ReadSensors());
}

TEST_F(MirabelExperimentTest, InitRobotRefusesAnotherRobot)
{
    Dummy other;
    // SetRobot takes any robot; the refusal comes only from InitRobot, so its result has to be
    // checked before a run.
    mExperiment.SetRobot(&other);
    EXPECT_NE(0, mExperiment.InitRobot());
    EXPECT_TRUE(mStatus.Contains("MirabelExperiment - ")) << mStatus.Dump();
}

TEST_F(MirabelExperimentTest, TheLogBeginsWithTheDescription)
{
    TempDir dir;
    wxString path = dir.File("experiment.log");
    {
        // The inner block ends the logger's life, so its closing line is in the file before the
        // text is read.
        Logger logger(path, &mExperiment);
    }
    std::string text = TempDir::Read(path);
    // The end line follows the description directly, so this experiment adds no line of column
    // names.
    EXPECT_NE(std::string::npos, text.find("\n%EXPERIMENT - Default\n%Log ended at ")) << text;
}

TEST(MirabelExperimentSettings, MotorScale300LoadsAs44)
{
    CaptureStatus status;
    MirabelExperiment saved;
    saved.SetMotorScale(300);
    std::string text = SaveToText(saved);
    // The setter and the saved text keep the full 300; the value shrinks only on loading.
    EXPECT_EQ(" <experiment-mirabel motor_scale=\"300\"> </experiment-mirabel>", text);
    MirabelExperiment loaded;
    ASSERT_TRUE(LoadFromText(text, loaded)) << text;
    // Loading keeps the low 8 bits: 300 - 256 = 44.
    EXPECT_EQ(44, loaded.GetMotorScale());
}
