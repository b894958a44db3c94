// The experiment that drives the robot without hardware.
#include <memory>

#include <gtest/gtest.h>

#include "exp/dummyexperiment.h"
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
// Wires a link, a robot and the experiment together and keeps a small perceptron ready. The robot
// and the experiment hold plain pointers, so the link is declared before the robot and the robot
// before the experiment. The network is declared last and destroyed first; a test that hands it to
// the experiment takes it back before it ends.
class DummyExperimentTest : public ::testing::Test
{
protected:
    DummyExperimentTest() : mNetwork(MakeTestPerceptron())
    {
        mLink.Strict();
        mRobot.SetCommLink(&mLink);
        mExperiment.SetRobot(&mRobot);
    }
    ScriptedLink mLink;
    Dummy mRobot;
    DummyExperiment mExperiment;
    std::unique_ptr<Perceptron> mNetwork;
};
} // namespace

TEST_F(DummyExperimentTest, ShapeAndDefaults)
{
    EXPECT_EQ(8, mExperiment.GetNumSensorNeurons());
    EXPECT_EQ(4, mExperiment.GetNumOutputNeurons());
    EXPECT_EQ(50, mExperiment.GetMotorScale());
    // The inputs exist (zeroed) before any cycle, so a network never reads a null vector.
    EXPECT_EQ(std::vector<float>(8, 0.0f), mExperiment.GetNeuronInput());
    // The array has at least three entries: the two wheel commands, and a third that is 1 here and
    // stays 1 while the robot is driven.
    const float* speeds = mExperiment.GetMotorSpeeds();
    EXPECT_EQ(0.0f, speeds[0]);
    EXPECT_EQ(0.0f, speeds[1]);
    EXPECT_EQ(1.0f, speeds[2]);
}

TEST_F(DummyExperimentTest, AnEvaluationRunsEveryCycleDrivesWithOutputDifferencesAndScoresZero)
{
    ASSERT_EQ(0, mRobot.AttemptConnect());
    ASSERT_EQ(0, mExperiment.InitRobot());
    mExperiment.SetNeuralNetwork(mNetwork.get());
    const int epochs = 2, cycles = 6;
    // Counts through both epochs, so the check of the previous outputs is skipped only in the very
    // first cycle. The first cycle of the second epoch still drives with the last outputs of the
    // first, which InitEpoch and InitNeuralNetwork must therefore leave alone.
    int cyclesRun = 0;
    std::vector<float> previousInput;
    for (int epoch = 0; epoch < epochs; ++epoch)
    {
        // The epoch is prepared in a single step.
        EXPECT_EQ(0, mExperiment.InitEpoch(0));
        EXPECT_EQ(0, mExperiment.InitNeuralNetwork(mNetwork.get()));
        float fitness = 0;
        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            ASSERT_EQ(0, mExperiment.ProcessNNOutput());
            if (cyclesRun > 0)
            {
                // The outputs computed in the previous cycle drive the robot.
                float* o = mNetwork->GetOutputValues();
                // Two outputs make one wheel command: 0.9 and 0.4 would give 0.5, and the reverse
                // -0.5.
                EXPECT_FLOAT_EQ(o[0] - o[1], mExperiment.GetMotorSpeeds()[0]);
                EXPECT_FLOAT_EQ(o[2] - o[3], mExperiment.GetMotorSpeeds()[1]);
                EXPECT_EQ(1.0f, mExperiment.GetMotorSpeeds()[2]);
                // Output 0 follows input 0 of the previous cycle: the network got the vector.
                EXPECT_FLOAT_EQ(Sigmoid(previousInput[0] + 2.0f), o[0]);
            }
            ASSERT_EQ(0, mExperiment.ReadSensors());
            ASSERT_EQ(0, mExperiment.SetNNInput());
            const std::vector<float>& input = mExperiment.GetNeuronInput();
            ASSERT_EQ(8u, input.size());
            for (float v : input)
            {
                EXPECT_GE(v, 0.0f);
                EXPECT_LE(v, 1.0f);
            }
            // In the first cycle the previous vector is empty and differs by its size alone.
            EXPECT_NE(previousInput, input) << "fresh random inputs every cycle";
            // A copy, because the next SetNNInput replaces the values before they are compared
            // with the output.
            previousInput = input;
            // The test computes the network itself, after the inputs are set. The result waits for
            // ProcessNNOutput of the next cycle.
            mNetwork->Compute();
            fitness += mExperiment.ComputeFitness();
            EXPECT_FALSE(mExperiment.KillIndividual());
            ++cyclesRun;
        }
        EXPECT_EQ(0.0f, fitness);
    }
    mExperiment.SetNeuralNetwork(nullptr);
    EXPECT_EQ(epochs * cycles, cyclesRun);
    EXPECT_EQ(0, mRobot.Disconnect());
}

TEST_F(DummyExperimentTest, InitRobotRefusesAnotherRobot)
{
    CaptureStatus status;
    Mirabel other;
    mExperiment.SetRobot(&other);
    EXPECT_NE(0, mExperiment.InitRobot());
    // Only the prefix of the message is checked, so its wording may change.
    EXPECT_TRUE(status.Contains("DummyExperiment - ")) << status.Dump();
}

TEST_F(DummyExperimentTest, TheLogBeginsWithTheDescription)
{
    TempDir dir;
    wxString path = dir.File("experiment.log");
    {
        Logger logger(path, &mExperiment);
        mExperiment.AddObserver(&logger);
        mExperiment.SetChanged();
        mExperiment.NotifyObservers();
        // The observer is removed while the logger still exists, and the block then ends the
        // logger, so the file is read after its last line was written.
        mExperiment.DeleteObserver(&logger);
    }
    std::string text = TempDir::Read(path);
    // The end line follows the description directly: the notification added no header and no data
    // row.
    EXPECT_NE(std::string::npos, text.find("\n%EXPERIMENT - Dummy\n%Log ended at ")) << text;
}

TEST(DummyExperimentSettings, MotorScaleIsSavedAsIntAndReadAsByte)
{
    CaptureStatus status;
    struct Case
    {
        unsigned short saved;
        unsigned short loaded;
    };
    // The loaded value is the saved one modulo 256: 300 - 256 = 44, and 256 becomes 0. 255 is the
    // largest that survives unchanged.
    const Case cases[] = {{300, 44}, {50, 50}, {255, 255}, {256, 0}, {0, 0}};
    for (const Case& c : cases)
    {
        DummyExperiment saved;
        saved.SetMotorScale(c.saved);
        std::string text = SaveToText(saved);
        EXPECT_EQ(" <experiment-dummy motor_scale=\"" + std::to_string(c.saved) + "\"> </experiment-dummy>", text);
        DummyExperiment loaded;
        // 7 is none of the expected results, so a load that left the scale untouched would fail
        // the comparison.
        loaded.SetMotorScale(7);
        ASSERT_TRUE(LoadFromText(text, loaded)) << text;
        EXPECT_EQ(c.loaded, loaded.GetMotorScale()) << "saved " << c.saved;
    }
}

TEST(DummyExperimentSettings, AMissingMotorScaleKeepsTheCurrentValue)
{
    CaptureStatus status;
    DummyExperiment loaded;
    // 12 differs from the default of 50, so a kept value can be told from a reset one. The load
    // still succeeds and only reports the attribute's name.
    loaded.SetMotorScale(12);
    ASSERT_TRUE(LoadFromText(" <experiment-dummy></experiment-dummy>", loaded));
    EXPECT_EQ(12, loaded.GetMotorScale());
    EXPECT_TRUE(status.Contains("motor_scale")) << status.Dump();
}
