// Vision-based navigation with the Khepera: the robot set-up and its
// refusal of too small a camera, the epoch preparation, the pixel selection
// and preprocessing, the wheel commands, the four fitness types, the dialog,
// the log and the settings.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exp/kheperavisionexperiment.h"
#include "experimentcycle.h"
#include "expnetwork.h"
#include "nn/neuralnetwork.h"
#include "robot/koala.h"
#include "standinkhepera.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/scriptedprompt.h"

namespace
{
class KheperaVisionTest : public ::testing::Test
{
protected:
    // A 25-pixel linear camera set-up on a robot with `numVision` pixels.
    void Prepare(unsigned char numVision, bool motion = false)
    {
        mRobot.reset(new StandInKhepera(numVision));
        // The camera type has to be known before InitRobot, which compares the robot's pixel count
        // with the 25 or 32 it needs.
        mExperiment.SetMotion(motion);
        mExperiment.SetRobot(mRobot.get());
        ASSERT_EQ(0, mExperiment.InitRobot()) << mStatus.Dump();
    }
    StandInKhepImpl& Robot() { return mRobot->StandIn(); }
    // Reads the vision of the stand-in (as the evaluation's ReadSensors does)
    // and builds the input.
    std::vector<float> InputFor(const std::vector<unsigned char>& pixels)
    {
        Robot().vision = pixels;
        EXPECT_EQ(0, mRobot->ReadSensors());
        // The network must have as many inputs as the experiment currently reports. Its outputs
        // play no part here, so they are all 0.
        FixedOutputNetwork network(mExperiment.GetNumSensorNeurons(), std::vector<float>(4, 0.0f));
        mExperiment.SetNeuralNetwork(&network);
        EXPECT_EQ(0, mExperiment.SetNNInput());
        // The network is local to this helper, so the experiment must not keep pointing to it.
        mExperiment.SetNeuralNetwork(nullptr);
        EXPECT_EQ(mExperiment.GetNeuronInput(), network.lastInput) << "the network gets the input vector";
        return network.lastInput;
    }

    CaptureStatus mStatus;
    std::unique_ptr<StandInKhepera> mRobot;
    KheperaVisionExperiment mExperiment;
};
} // namespace

TEST_F(KheperaVisionTest, DefaultsAndShape)
{
    EXPECT_EQ("Vision-based navigation with Khepera", mExperiment.GetDesc());
    EXPECT_EQ("experiment-kheperavision", mExperiment.GetXMLName());
    // A new experiment reports 32 inputs although motion is off. The count becomes 25 once
    // SetMotion(false) has been called, as happens further down.
    EXPECT_EQ(32, mExperiment.GetNumSensorNeurons());
    EXPECT_EQ(4, mExperiment.GetNumOutputNeurons());
    EXPECT_EQ(12, mExperiment.GetMotorScale());
    EXPECT_TRUE(mExperiment.GetPushPull());
    EXPECT_FALSE(mExperiment.GetMotion());
    EXPECT_EQ(KHEPVIS_FITNESS_NO_BACK_MOTOR, mExperiment.GetFitnessType());
    mExperiment.SetPushPull(false);
    // Push-pull uses two outputs for each wheel, the single scheme one.
    EXPECT_EQ(2, mExperiment.GetNumOutputNeurons());
    mExperiment.SetMotion(false);
    EXPECT_EQ(25, mExperiment.GetNumSensorNeurons());
    mExperiment.SetMotion(true);
    EXPECT_EQ(32, mExperiment.GetNumSensorNeurons());
}

TEST_F(KheperaVisionTest, InitRobotSetsTheMaskAndRefusesRobotsThatCannotSeeEnough)
{
    Prepare(25);
    EXPECT_EQ((unsigned)(SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_VISION), mRobot->GetSensorMask());
    // InitRobot creates both arrays in the size of the linear camera and filled with zeros, so
    // they can be read before the first picture.
    EXPECT_EQ(std::vector<unsigned char>(25, 0), mExperiment.GetVisionSelection());
    EXPECT_EQ(std::vector<float>(25, 0.0f), mExperiment.GetVisionInput());

    // Delta positions stay when they were enabled; ambient light goes.
    mRobot->SetSensorMask(SENSOR_AMBIENT | SENSOR_DELTA_POSITION);
    ASSERT_EQ(0, mExperiment.InitRobot());
    // 75 is 11 for speed, distance and vision plus 64 for delta positions.
    EXPECT_EQ(75u, mRobot->GetSensorMask());

    struct Case
    {
        unsigned char numVision;
        bool motion;
        const char* message;
    };
    // Each robot falls short of the camera chosen in its row. The 25 values in the second row
    // would be enough for the linear camera, so the limit has to follow the camera type.
    const Case cases[] = {
        {16, false, "KheperaVisionExperiment - The robot delivers 16 vision values, fewer than the 25 pixels of the "
                    "linear camera; choose a camera that has them. Error code: 2"},
        {25, true, "KheperaVisionExperiment - The robot delivers 25 vision values, fewer than the 32 pixels of the "
                   "motion detector; choose a camera that has them. Error code: 2"},
        {0, false, "KheperaVisionExperiment - The robot delivers 0 vision values, fewer than the 25 pixels of the "
                   "linear camera; choose a camera that has them. Error code: 2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        mStatus.Clear();
        StandInKhepera robot(c.numVision);
        mExperiment.SetMotion(c.motion);
        mExperiment.SetRobot(&robot);
        EXPECT_EQ(KheperaVisionExperiment::ERR_TOO_FEW_PIXELS, mExperiment.InitRobot());
        EXPECT_TRUE(mStatus.Has(c.message)) << mStatus.Dump();
        // A refusal leaves no pixel arrays behind, not even those from the successful set-up at
        // the top of the test.
        EXPECT_TRUE(mExperiment.GetVisionSelection().empty());
        // The robot exists for this pass alone, so the experiment lets go of it here.
        mExperiment.SetRobot(nullptr);
    }

    // The basic protocol's K213 turret has 16 pixels.
    mStatus.Clear();
    Khepera basic;
    mExperiment.SetMotion(false);
    mExperiment.SetRobot(&basic);
    EXPECT_EQ(2, mExperiment.InitRobot());
    EXPECT_TRUE(mStatus.Contains("delivers 16 vision values")) << mStatus.Dump();

    Koala koala;
    mExperiment.SetRobot(&koala);
    EXPECT_EQ(1, mExperiment.InitRobot());
    EXPECT_TRUE(mStatus.Has("KheperaVisionExperiment - The robot is not a Khepera. Error code: 1"));
}

TEST_F(KheperaVisionTest, EveryEpochBeginsWithTenReflexCyclesBehindTheVirtualWall)
{
    Prepare(25);
    // With nothing in sight the reflex takes its forward branch, which keeps the left speed within
    // the range checked below.
    Robot().distances.assign(8, 0);
    for (unsigned short cycle = 0; cycle < 10; ++cycle)
    {
        SCOPED_TRACE(cycle);
        EXPECT_EQ(1, mExperiment.InitEpoch(cycle));
        // Counts the motor commands of the whole epoch so far, so a cycle that sent none or two
        // would be noticed at once.
        ASSERT_EQ(cycle + 1u, Robot().motors.size());
        // Nothing in sight: the reflex drives slowly forward.
        EXPECT_GE(Robot().motors.back().first, 2);
        EXPECT_LE(Robot().motors.back().first, 10);
    }
    // The eleventh call ends the preparation with 0 and adds no motor command.
    EXPECT_EQ(0, mExperiment.InitEpoch(10));
    EXPECT_EQ(10u, Robot().motors.size());
    // Over the eleven calls flag 0 is set just twice, first off and then on. Setting it again in
    // each cycle would make the list longer and fail the comparison.
    const std::vector<std::pair<int, bool>> flags = {{0, false}, {0, true}};
    EXPECT_EQ(flags, Robot().flags);
}

TEST_F(KheperaVisionTest, TheLinearCameraIsSelectedAndEdgeFiltered)
{
    struct Case
    {
        const char* what;
        unsigned char numVision;
        // Pixel i comes from byte i * pixelStep. With 64 values the last pixel is byte 48. 32
        // values have no room for a step of two, so the first 25 are taken and the last seven are
        // unused.
        int pixelStep; // vision bytes per selected pixel
    };
    const Case cases[] = {
        {"a 25-pixel camera: every pixel", 25, 1},
        {"the 32 values of the filtered mode: the first 25", 32, 1},
        {"64 values: every second", 64, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Prepare(c.numVision);
        // A bright pixel at vision byte 10 * step on a dark row.
        std::vector<unsigned char> row(c.numVision, 0);
        // The bright byte lies at pixel 10 for either step, so the expected result is the same in
        // all three cases.
        row[10 * c.pixelStep] = 255;
        const std::vector<float> input = InputFor(row);
        ASSERT_EQ(25u, input.size());
        std::vector<unsigned char> selected(25, 0);
        selected[10] = 255;
        EXPECT_EQ(selected, mExperiment.GetVisionSelection());
        for (int i = 0; i < 25; ++i)
        {
            // The filter answers a lone bright pixel with 1.0 at its own place and 0.5 at both
            // neighbours. The neighbours come out positive, and uniform areas give 0.
            const float expected = i == 10 ? 1.0f : (i == 9 || i == 11 ? 0.5f : 0.0f);
            EXPECT_FLOAT_EQ(expected, input[i]) << "input " << i;
        }
        // After preprocessing, the vision input and the network input hold the same values.
        EXPECT_EQ(input, mExperiment.GetVisionInput());
    }
}

TEST_F(KheperaVisionTest, MotionValuesAreSignedBytesOver128)
{
    Prepare(32, true);
    std::vector<unsigned char> row(32, 0);
    // Read as signed bytes, 0x80 is -128 and gives -1.0, 0x7F is 127 and stays just below 1, 0xC0
    // is -64 and gives -0.5, and 0xFF is -1. An unsigned reading would turn the negative ones into
    // values of 1 and above.
    row[0] = 0x80;
    row[1] = 0x7F;
    row[2] = 0x40;
    row[3] = 0xC0;
    row[4] = 0xFF;
    const std::vector<float> input = InputFor(row);
    ASSERT_EQ(32u, input.size());
    // The sixth value belongs to a byte left at 0, so no movement has to give exactly 0.
    const float expected[] = {-1.0f, 127 / 128.0f, 0.5f, -0.5f, -1 / 128.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(expected[i], input[i]) << "input " << i;
}

TEST_F(KheperaVisionTest, OutputsBecomeWheelCommandsWithinTheKhepera_sRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        bool pushPull;
        int scale;
        std::vector<float> outputs;
        int left, right;
    };
    // With push-pull the first pair of outputs drives the right wheel and the second pair the
    // left, by second minus first. At scale 100, 0.375 - 0.25 gives 12.5, cut to 12 on the right,
    // and 0.375 - 0.875 gives -50 on the left. A single output gives (2 * output - 1) * scale: at
    // scale 10, 0.8 gives 6 on the left and 0.26 gives -4.8, cut to -4 on the right. A NaN in a
    // pair stops that wheel.
    const Case cases[] = {
        {true, 12, {0, 1, 0, 1}, 12, 12},
        {true, 12, {1, 0, 1, 0}, -12, -12},
        {true, 12, {0.5f, 0.75f, 0.0f, 0.25f}, 3, 3},
        {true, 100, {0.25f, 0.375f, 0.875f, 0.375f}, -50, 12},
        {true, 128, {0, 1, 0, 1}, 127, 127},
        {true, 128, {1, 0, 1, 0}, -127, -127},
        {true, 12, {nan, 1, 0, nan}, 0, 0},
        {true, 12, {0, 100, 0, -100}, -127, 127},
        {false, 12, {0.5f, 0.5f}, 0, 0},
        {false, 12, {1, 0}, 12, -12},
        {false, 128, {1, 1}, 127, 127},
        {false, 10, {0.8f, 0.26f}, 6, -4},
    };
    Prepare(25);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.pushPull ? "push-pull" : "single") << " scale " << c.scale << " -> "
                                        << c.left << ", " << c.right);
        mExperiment.SetPushPull(c.pushPull);
        // 128 is accepted as a scale, but commands are limited to -127 ... 127, so full output at
        // this scale gives 127. Outputs far outside 0 ... 1 meet the same limit.
        ASSERT_TRUE(mExperiment.SetMotorScale(c.scale));
        FixedOutputNetwork network(25, c.outputs);
        mExperiment.SetNeuralNetwork(&network);
        // Recorded commands add up over the cases, so they are cleared to make entry 0 the command
        // of this case.
        Robot().motors.clear();
        EXPECT_EQ(0, mExperiment.ProcessNNOutput());
        ASSERT_EQ(1u, Robot().motors.size());
        EXPECT_EQ(c.left, Robot().motors[0].first);
        EXPECT_EQ(c.right, Robot().motors[0].second);
        mExperiment.SetNeuralNetwork(nullptr);
    }
}

TEST_F(KheperaVisionTest, EachFitnessTypeOnMeasuredWheelSpeeds)
{
    struct Case
    {
        int type;
        int left, right; // measured speeds at motor scale 10
        float fitness;
    };
    // Speeds are divided by 10 and may exceed 1. Type 0 is the mean speed, or 0 as soon as one
    // wheel runs backward: 8 and 4 give 0.6, 12 and -2 give 0. Type 1 lets a single wheel run
    // backward and cuts off just a negative mean: (1.2 - 0.2) / 2 = 0.5, while -2 and 1 give 0.
    // Type 3 scores the mean for straight forward motion alone, so 7 and 6 give 0.
    const Case cases[] = {
        {0, 10, 10, 1.0f},  {0, 8, 4, 0.6f},   {0, 12, -2, 0.0f}, {0, -5, -5, 0.0f}, {0, 0, 0, 0.0f},
        {1, 12, -2, 0.5f},  {1, -2, 1, 0.0f},  {1, 10, 10, 1.0f}, {1, -5, -5, 0.0f},
        // 0.1 x mean |v| + 0.5 x (1 - |vl - vr| / 2) + 0.4 x mean forward v
        {2, 10, 10, 1.0f},  {2, 0, 0, 0.5f},   {2, -10, -10, 0.6f}, {2, 10, -10, 0.3f},
        {2, 12, -2, 0.1f * 0.7f + 0.5f * (1 - 0.7f) + 0.4f * 0.6f},
        {3, 7, 7, 0.7f},    {3, 7, 6, 0.0f},   {3, -7, -7, 0.0f}, {3, 0, 0, 0.0f},
    };
    Prepare(25);
    ASSERT_TRUE(mExperiment.SetMotorScale(10));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " speeds " << c.left << ", " << c.right);
        ASSERT_TRUE(mExperiment.SetFitnessType(c.type));
        Robot().speedLeft = (signed char)c.left;
        Robot().speedRight = (signed char)c.right;
        // Fitness is computed from the speeds of the last reading, so the new ones must be read
        // first.
        ASSERT_EQ(0, mRobot->ReadSensors());
        EXPECT_NEAR(c.fitness, mExperiment.ComputeFitness(), 1e-6);
    }
    // Straight means normalised speeds within 0.005 of each other.
    EXPECT_FLOAT_EQ(0.5f, KheperaVisionExperiment::Fitness(KHEPVIS_FITNESS_STRAIGHT_MOVE_ONLY_SIMPLE, 0.502f, 0.498f));
    EXPECT_FLOAT_EQ(0.0f, KheperaVisionExperiment::Fitness(KHEPVIS_FITNESS_STRAIGHT_MOVE_ONLY_SIMPLE, 0.503f, 0.497f));
    // 7 is no known type, and such a type scores 0 even at full speed ahead.
    EXPECT_FLOAT_EQ(0.0f, KheperaVisionExperiment::Fitness((KhepVisFitnessType)7, 1.0f, 1.0f));
}

TEST_F(KheperaVisionTest, TheDialogAsksFourQuestionsAndCancelKeepsEachSetting)
{
    {
        ScriptedPrompt prompt;
        // The answers follow the order of the questions. The first choice means single outputs,
        // the second the linear camera, and the last picks the fitness type by its number.
        prompt.Answer(ScriptedPrompt::CHOICE, 0)
            .Answer(ScriptedPrompt::CHOICE, 0)
            .Answer(ScriptedPrompt::NUMBER, 100)
            .Answer(ScriptedPrompt::CHOICE, 3);
        mExperiment.Configure();
        const std::vector<wxString> asked = {
            "choice: Configure Khepera Vision: Select output scheme:",
            "choice: Configure Khepera Vision: Select visual sensor type:",
            "number: Configure Khepera Vision: Enter the motor scale (max speed):",
            "choice: Configure Khepera Vision: Select fitness type:",
        };
        EXPECT_EQ(asked, prompt.Asked());
    }
    EXPECT_FALSE(mExperiment.GetPushPull());
    EXPECT_FALSE(mExperiment.GetMotion());
    EXPECT_EQ(25, mExperiment.GetNumSensorNeurons());
    EXPECT_EQ(100, mExperiment.GetMotorScale());
    EXPECT_EQ(KHEPVIS_FITNESS_STRAIGHT_MOVE_ONLY_SIMPLE, mExperiment.GetFitnessType());
    {
        ScriptedPrompt prompt;
        prompt.Answer(ScriptedPrompt::CHOICE, 1)
            .Answer(ScriptedPrompt::CHOICE, 1)
            .Answer(ScriptedPrompt::NUMBER, 128)
            .Answer(ScriptedPrompt::CHOICE, 1);
        mExperiment.Configure();
    }
    EXPECT_TRUE(mExperiment.GetPushPull());
    EXPECT_TRUE(mExperiment.GetMotion());
    EXPECT_EQ(32, mExperiment.GetNumSensorNeurons());
    EXPECT_EQ(128, mExperiment.GetMotorScale());
    EXPECT_EQ(KHEPVIS_FITNESS_NO_BACK_MOTION, mExperiment.GetFitnessType());
    {
        ScriptedPrompt prompt;
        // -1 stands for a cancelled question. With all four cancelled, the values from the second
        // dialog have to survive unchanged, and none of them may be overwritten by the -1.
        prompt.Answer(ScriptedPrompt::CHOICE, -1)
            .Answer(ScriptedPrompt::CHOICE, -1)
            .Answer(ScriptedPrompt::NUMBER, -1)
            .Answer(ScriptedPrompt::CHOICE, -1);
        mExperiment.Configure();
    }
    EXPECT_TRUE(mExperiment.GetPushPull());
    EXPECT_TRUE(mExperiment.GetMotion());
    EXPECT_EQ(128, mExperiment.GetMotorScale());
    EXPECT_EQ(KHEPVIS_FITNESS_NO_BACK_MOTION, mExperiment.GetFitnessType());
}

TEST_F(KheperaVisionTest, TheLogShowsInputsAndOutputsOfEveryCycle)
{
    Prepare(25);
    FixedOutputNetwork network(25, {0.25f, 1.0f, 0.0f, 0.5f});
    const std::string text = LogOfOneCycle(mExperiment, [&] {
        // The network is attached inside the logged cycle and detached before the cycle ends.
        mExperiment.SetNeuralNetwork(&network);
        std::vector<unsigned char> row(25, 0);
        // Pixel 1 sits next to the edge, so its own 1.00 also appears as input 0, and input 2 gets
        // the 0.50 of a neighbour.
        row[1] = 255;
        Robot().vision = row;
        ASSERT_EQ(0, mRobot->ReadSensors());
        // The outputs go to the wheels before the next input is built, the order of a control
        // cycle. Both values still share one log line.
        mExperiment.ProcessNNOutput();
        mExperiment.SetNNInput();
        mExperiment.SetNeuralNetwork(nullptr);
    });
    // The first output copies the second: the kernel does not fit at the edge.
    std::string inputs = "1.00 1.00 0.50 ";
    for (int i = 3; i < 25; ++i)
        inputs += "0.00 ";
    EXPECT_NE(std::string::npos, text.find("\n%EXPERIMENT - Vision-based navigation with Khepera\n"
                                           "NeuronInput#25 Output#4\n" +
                                           inputs + "0.25 1.00 0.00 0.50 \n%Log ended at "))
        << text;
}

TEST_F(KheperaVisionTest, SettingsRoundTripAndRefuseValuesTheDialogWould)
{
    mExperiment.SetPushPull(false);
    mExperiment.SetMotion(false);
    // 40 and fitness type 2 are not the defaults, so finding them in the loaded object proves that
    // they came from the text.
    ASSERT_TRUE(mExperiment.SetMotorScale(40));
    ASSERT_TRUE(mExperiment.SetFitnessType(2));
    const std::string saved = SaveToText(mExperiment);
    EXPECT_NE(std::string::npos,
              saved.find("<experiment-kheperavision motor_scale=\"40\" push_pull=\"0\" motion=\"0\" fitness_type=\"2\">"))
        << saved;
    KheperaVisionExperiment loaded;
    ASSERT_TRUE(LoadFromText(saved, loaded));
    EXPECT_FALSE(loaded.GetPushPull());
    EXPECT_FALSE(loaded.GetMotion());
    // A new experiment starts with 32 inputs, so 25 shows that loading motion="0" also adjusts the
    // input count.
    EXPECT_EQ(25, loaded.GetNumSensorNeurons());
    EXPECT_EQ(40, loaded.GetMotorScale());
    EXPECT_EQ(KHEPVIS_FITNESS_EXPLICIT, loaded.GetFitnessType());

    struct Case
    {
        const char* text;
        const char* message;
    };
    // The limits of the scale are missed once on either side. In the third row the scale is valid,
    // so just the fitness type is reported.
    const Case cases[] = {
        {"<experiment-kheperavision motor_scale=\"0\" push_pull=\"1\" motion=\"1\" fitness_type=\"1\">"
         "</experiment-kheperavision>",
         "KheperaVisionExperiment - motor_scale 0 is outside 1 ... 128, keeping 40."},
        {"<experiment-kheperavision motor_scale=\"300\" push_pull=\"1\" motion=\"1\" fitness_type=\"1\">"
         "</experiment-kheperavision>",
         "KheperaVisionExperiment - motor_scale 300 is outside 1 ... 128, keeping 40."},
        {"<experiment-kheperavision motor_scale=\"40\" push_pull=\"1\" motion=\"1\" fitness_type=\"7\">"
         "</experiment-kheperavision>",
         "KheperaVisionExperiment - fitness_type 7 is not one of 0 ... 3, keeping 2."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        mStatus.Clear();
        KheperaVisionExperiment experiment;
        // These are set before the load so that the messages must name the current values and not
        // the defaults.
        ASSERT_TRUE(experiment.SetMotorScale(40));
        ASSERT_TRUE(experiment.SetFitnessType(2));
        ASSERT_TRUE(LoadFromText(c.text, experiment));
        EXPECT_TRUE(mStatus.Has(c.message)) << mStatus.Dump();
        EXPECT_EQ(40, experiment.GetMotorScale());
        // A refused attribute does not stop the others in the same element from being taken over.
        EXPECT_EQ(32, experiment.GetNumSensorNeurons()) << "the motion detector was loaded";
    }
}

TEST_F(KheperaVisionTest, ChangingTheCameraAfterInitRobotDropsTheOldSelection)
{
    // 32 values are enough for both cameras, so the later change concerns the experiment's arrays
    // and not the robot.
    Prepare(32);
    ASSERT_EQ(25u, mExperiment.GetVisionSelection().size());
    // The pixel arrays were sized for 25 pixels and are dropped at once. The neuron input gets its
    // new size of 32 straight away, so a network of the new shape finds a complete vector.
    mExperiment.SetMotion(true);
    EXPECT_TRUE(mExperiment.GetVisionSelection().empty());
    EXPECT_TRUE(mExperiment.GetVisionInput().empty());
    EXPECT_EQ(32u, mExperiment.GetNeuronInput().size());
    // Without a new InitRobot the input stays zero rather than reading the old arrays.
    Robot().vision.assign(32, 200);
    ASSERT_EQ(0, mRobot->ReadSensors());
    // The missing arrays are not treated as an error: the call returns 0 and the input keeps its
    // zeros until InitRobot has run again.
    EXPECT_EQ(0, mExperiment.SetNNInput());
    EXPECT_EQ(std::vector<float>(32, 0.0f), mExperiment.GetNeuronInput());
}
