// Avoidance of a moving obstacle: the robot set-up, the two preparation
// steps, the inverted pixels, the floor-and-proximity status machine, the
// dialog, the log and the settings.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exp/kheperaobstacleavoidexperiment.h"
#include "experimentcycle.h"
#include "expnetwork.h"
#include "robot/koala.h"
#include "standinkhepera.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/scriptedprompt.h"

namespace
{
const char* const COLLISION = "Oh ! a robot (fitness 0) or maybe a wall";
const char* const BLACK = "Black :-)";

class ObstacleAvoidTest : public ::testing::Test
{
protected:
    // Sets the camera type before InitRobot, which checks the robot's pixel count against it. A
    // second call replaces the robot, so references obtained from Robot() before it are no longer
    // valid.
    void Prepare(unsigned char numVision, bool motion = false)
    {
        mRobot.reset(new StandInKhepera(numVision));
        mExperiment.SetMotion(motion);
        mExperiment.SetRobot(mRobot.get());
        ASSERT_EQ(0, mExperiment.InitRobot()) << mStatus.Dump();
    }
    // The place where tests plant sensor values and look up the recorded calls.
    StandInKhepImpl& Robot() { return mRobot->StandIn(); }

    CaptureStatus mStatus;
    std::unique_ptr<StandInKhepera> mRobot;
    KheperaObstacleAvoidExperiment mExperiment;
};
} // namespace

TEST_F(ObstacleAvoidTest, InitRobotSetsTheMaskAndRefusesRobotsThatCannotSeeEnough)
{
    EXPECT_EQ("Vision-based avoidance of a moving obstacle", mExperiment.GetDesc());
    EXPECT_EQ("experiment-kheperaobstacleavoid", mExperiment.GetXMLName());
    EXPECT_EQ(32, mExperiment.GetNumSensorNeurons());
    EXPECT_EQ(4, mExperiment.GetNumOutputNeurons());
    EXPECT_EQ(12, mExperiment.GetMotorScale());

    Prepare(25);
    // 43 is 11 for speed, distance and vision plus a further bit of 32. With delta positions
    // enabled beforehand, their bit of 64 is kept and gives the 107 below, while the ambient
    // setting adds nothing.
    EXPECT_EQ(43u, mRobot->GetSensorMask());
    EXPECT_EQ(25, mExperiment.GetNumSensorNeurons());
    mRobot->SetSensorMask(SENSOR_AMBIENT | SENSOR_DELTA_POSITION);
    ASSERT_EQ(0, mExperiment.InitRobot());
    EXPECT_EQ(107u, mRobot->GetSensorMask());

    mStatus.Clear();
    // 25 values are enough for the linear camera but not for the 32 pixels of the motion detector.
    // The shortage shows up in InitRobot, not when the camera type is chosen.
    StandInKhepera small(25);
    mExperiment.SetMotion(true);
    mExperiment.SetRobot(&small);
    EXPECT_EQ(KheperaObstacleAvoidExperiment::ERR_TOO_FEW_PIXELS, mExperiment.InitRobot());
    EXPECT_TRUE(mStatus.Has("KheperaObstacleAvoidExperiment - The robot delivers 25 vision values, fewer than the "
                            "32 pixels of the motion detector; choose a camera that has them. Error code: 2"))
        << mStatus.Dump();

    Koala koala;
    mExperiment.SetRobot(&koala);
    EXPECT_EQ(KheperaObstacleAvoidExperiment::ERR_NOT_KHEPERA, mExperiment.InitRobot());
    EXPECT_TRUE(mStatus.Has("KheperaObstacleAvoidExperiment - The robot is not a Khepera. Error code: 1"));
}

TEST_F(ObstacleAvoidTest, AnEpochIsPreparedInTwoStepsAndNoResetGoesToARobotsBoard)
{
    Prepare(25);
    // The stand-in sits on a link that is not the simulator's.
    EXPECT_TRUE(mStatus.Contains("not reached through the simulator link")) << mStatus.Dump();
    mRobot->Link().ClearSent();
    // The first step returns 1 to ask for a second one. It reads the floor once and leaves the
    // flags alone.
    EXPECT_EQ(1, mExperiment.InitEpoch(0));
    EXPECT_EQ(1, Robot().floorReads);
    EXPECT_EQ("", mRobot->Link().SentHex()) << "EE EE would reach the board as a packet";
    EXPECT_EQ(KheperaObstacleAvoidExperiment::STATUS_PREPARED, mExperiment.GetStatus());
    EXPECT_TRUE(Robot().flags.empty());
    // The second step switches flag 0 on and returns 0. No motor command is sent in either step,
    // so this epoch begins without reflex driving.
    EXPECT_EQ(0, mExperiment.InitEpoch(1));
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{0, true}}), Robot().flags);
    EXPECT_EQ(KheperaObstacleAvoidExperiment::STATUS_STARTING, mExperiment.GetStatus());
    EXPECT_TRUE(Robot().motors.empty());
}

TEST_F(ObstacleAvoidTest, InputsAreInvertedRawPixels)
{
    struct Case
    {
        const char* what;
        unsigned char numVision;
        bool motion;
        unsigned step;
    };
    const Case cases[] = {
        {"linear camera, 25 values", 25, false, 1},
        {"linear camera, 64 values: every second", 64, false, 2},
        {"motion detector, 32 values", 32, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The camera type changes between cases, and the pixel arrays are sized in InitRobot, so
        // each case needs a full new set-up.
        Prepare(c.numVision, c.motion);
        const unsigned pixels = mExperiment.GetNumSensorNeurons();
        // White pixels become 0 after the inversion, so just the pixels changed below can show up
        // in the input.
        std::vector<unsigned char> row(c.numVision, 255);
        // Input i is read from byte i * step. The value 0 gives (255 - 0) / 255 = 1.0, and 51
        // gives 204 / 255 = 0.8. With step 2 these are bytes 6 and 8, and the byte that must not
        // show is 9.
        row[3 * c.step] = 0;
        row[4 * c.step] = 51;
        // A value between the selected pixels must not show.
        if (c.step > 1)
            row[5 * c.step - 1] = 0;
        Robot().vision = row;
        ASSERT_EQ(0, mRobot->ReadSensors());
        FixedOutputNetwork network(pixels, {0, 0, 0, 0});
        mExperiment.SetNeuralNetwork(&network);
        EXPECT_EQ(0, mExperiment.SetNNInput());
        // Detached here because the network is destroyed at the end of the pass while the
        // experiment stays.
        mExperiment.SetNeuralNetwork(nullptr);
        ASSERT_EQ(pixels, network.lastInput.size());
        for (unsigned i = 0; i < pixels; ++i)
        {
            const float expected = i == 3 ? 1.0f : (i == 4 ? 0.8f : 0.0f);
            EXPECT_FLOAT_EQ(expected, network.lastInput[i]) << "input " << i;
        }
        // The selection holds the raw pixel, so 51 is still 51 here. The inversion appears in the
        // network input alone.
        EXPECT_EQ(51, mExperiment.GetVisionSelection()[4]);
    }
}

TEST_F(ObstacleAvoidTest, TheStatusMachineScoresReachingBlackAndStopsAtACollision)
{
    struct Cycle
    {
        // Floor readings of 100 and more count as black, and 99 does not.
        int floor;
        std::vector<unsigned char> distances;
        float fitness;
    };
    const std::vector<unsigned char> clear(8, 0);
    // Builds a set of distances in which one sensor sees something and the other seven report 0.
    auto with = [](int sensor, int value) {
        std::vector<unsigned char> d(8, 0);
        d[sensor] = (unsigned char)value;
        return d;
    };
    struct Case
    {
        const char* what;
        std::vector<Cycle> cycles;
        std::vector<wxString> lines;
    };
    // In the first case 255 scores 0 because it comes in the first cycle, 99 is not yet black, and
    // 100 scores 1. From then on the score stays 1, even off the black area and with an obstacle
    // in front. In the second case 101 on sensor 1 is a collision, and black reached afterwards
    // scores nothing. Where black and an obstacle come in the same cycle, black wins.
    const Case cases[] = {
        {"the first cycle scores 0 even on black",
         {{255, clear, 0}, {99, clear, 0}, {100, clear, 1}, {0, clear, 1}, {0, with(2, 255), 1}},
         {BLACK}},
        {"a collision ends the scoring of the epoch",
         {{0, clear, 0}, {0, with(1, 101), 0}, {255, clear, 0}, {255, clear, 0}},
         {COLLISION}},
        {"the obstacle seen while on black is no collision", {{0, clear, 0}, {100, with(3, 255), 1}}, {BLACK}},
        {"front-left 45 degrees at 100 and the front at 150 are no collision",
         {{0, clear, 0}, {0, with(1, 100), 0}, {0, with(2, 150), 0}, {0, with(3, 150), 0}, {0, with(4, 150), 0}},
         {}},
        {"front right above 150 collides", {{0, clear, 0}, {99, with(3, 151), 0}}, {COLLISION}},
        {"right 45 degrees above 150 collides", {{0, clear, 0}, {0, with(4, 151), 0}}, {COLLISION}},
        {"the sides and the back play no part",
         {{0, clear, 0}, {0, with(0, 255), 0}, {0, with(5, 255), 0}, {0, with(6, 255), 0}, {0, with(7, 255), 0}},
         {}},
    };
    Prepare(25);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mStatus.Clear();
        // Both preparation steps run for each case, because a final status left by the case before
        // would otherwise decide the score.
        ASSERT_EQ(1, mExperiment.InitEpoch(0));
        ASSERT_EQ(0, mExperiment.InitEpoch(1));
        for (size_t k = 0; k < c.cycles.size(); ++k)
        {
            Robot().floor = {(unsigned char)c.cycles[k].floor};
            Robot().distances = c.cycles[k].distances;
            // ComputeFitness looks at the robot's last readings, so the planted values count once
            // they have been read.
            ASSERT_EQ(0, mRobot->ReadSensors());
            // Scores are exactly 0 or 1 here, so an exact comparison of floats is sound.
            EXPECT_EQ(c.cycles[k].fitness, mExperiment.ComputeFitness()) << "cycle " << k;
        }
        // The whole list is compared, so a message repeated in a later cycle would fail too.
        EXPECT_EQ(c.lines, mStatus.Lines());
    }
}

TEST_F(ObstacleAvoidTest, OutputsDriveTheWheelsAsInVisionNavigation)
{
    struct Case
    {
        bool pushPull;
        std::vector<float> outputs;
        int left, right;
    };
    // With push-pull, outputs 0 and 1 drive the right wheel and outputs 2 and 3 the left one, each
    // by second minus first. The second case gives (0.5 - 1) * 12 = -6 on the right and (0.25 - 0)
    // * 12 = 3 on the left. With single outputs, output 0 drives the left wheel and output 1 the
    // right, and 0.5 means standstill.
    const Case cases[] = {
        {true, {0, 1, 0, 1}, 12, 12},
        {true, {1, 0.5f, 0, 0.25f}, 3, -6},
        {false, {0.5f, 0.5f}, 0, 0},
        {false, {1, 0}, 12, -12},
    };
    Prepare(25);
    for (const Case& c : cases)
    {
        // This also switches the network shape between four and two outputs, so the list of
        // outputs in a case has to match the scheme.
        mExperiment.SetPushPull(c.pushPull);
        EXPECT_EQ(std::make_pair(c.left, c.right), WheelCommandFor(mExperiment, *mRobot, 25, c.outputs));
    }
}

TEST_F(ObstacleAvoidTest, TheDialogAsksTheThreeVisionQuestions)
{
    {
        ScriptedPrompt prompt;
        // The answers are given in the order of the questions. Choice 0 means single outputs in
        // the first question and the linear camera in the second.
        prompt.Answer(ScriptedPrompt::CHOICE, 0).Answer(ScriptedPrompt::CHOICE, 0).Answer(ScriptedPrompt::NUMBER, 30);
        mExperiment.Configure();
        const std::vector<wxString> asked = {
            "choice: Configure Khepera Vision: Select output scheme:",
            "choice: Configure Khepera Vision: Select visual sensor type:",
            "number: Configure Khepera Vision: Enter the motor scale (max speed):",
        };
        EXPECT_EQ(asked, prompt.Asked());
    }
    EXPECT_FALSE(mExperiment.GetPushPull());
    EXPECT_EQ(25, mExperiment.GetNumSensorNeurons());
    EXPECT_EQ(2, mExperiment.GetNumOutputNeurons());
    EXPECT_EQ(30, mExperiment.GetMotorScale());
    {
        ScriptedPrompt prompt;
        // -1 stands for a cancelled question. Just the middle question is answered, so the camera
        // changes while the output scheme and the scale of 30 stay.
        prompt.Answer(ScriptedPrompt::CHOICE, -1).Answer(ScriptedPrompt::CHOICE, 1).Answer(ScriptedPrompt::NUMBER, -1);
        mExperiment.Configure();
    }
    EXPECT_FALSE(mExperiment.GetPushPull());
    EXPECT_TRUE(mExperiment.GetMotion());
    EXPECT_EQ(32, mExperiment.GetNumSensorNeurons());
    EXPECT_EQ(30, mExperiment.GetMotorScale());
}

TEST_F(ObstacleAvoidTest, TheLogShowsInputsAndOutputs)
{
    Prepare(25);
    mExperiment.SetPushPull(false);
    FixedOutputNetwork network(25, {0.25f, 1.0f});
    const std::string text = LogOfOneCycle(mExperiment, [&] {
        mExperiment.SetNeuralNetwork(&network);
        Robot().vision.assign(25, 255);
        // The single black pixel turns into the leading 1.00 of the expected line, and the white
        // ones into 0.00.
        Robot().vision[0] = 0;
        ASSERT_EQ(0, mRobot->ReadSensors());
        // Outputs are processed before the new input is built, and both end up in the same log
        // line.
        mExperiment.ProcessNNOutput();
        mExperiment.SetNNInput();
        mExperiment.SetNeuralNetwork(nullptr);
    });
    std::string inputs = "1.00 ";
    for (int i = 1; i < 25; ++i)
        inputs += "0.00 ";
    EXPECT_NE(std::string::npos, text.find("%EXPERIMENT - Vision-based avoidance of a moving obstacle\n"
                                           "NeuronInput#25 Output#2\n" +
                                           inputs + "0.25 1.00 \n"))
        << text;
}

TEST_F(ObstacleAvoidTest, SettingsRoundTripAndRefuseAMotorScaleTheDialogWould)
{
    // Two outputs and a scale of 77 differ from what a new experiment has, so the checks after the
    // load cannot pass on defaults.
    mExperiment.SetPushPull(false);
    mExperiment.SetMotion(false);
    ASSERT_TRUE(mExperiment.SetMotorScale(77));
    const std::string saved = SaveToText(mExperiment);
    EXPECT_NE(std::string::npos,
              saved.find("<experiment-kheperaobstacleavoid motor_scale=\"77\" push_pull=\"0\" motion=\"0\">"))
        << saved;
    KheperaObstacleAvoidExperiment loaded;
    ASSERT_TRUE(LoadFromText(saved, loaded));
    EXPECT_FALSE(loaded.GetPushPull());
    EXPECT_EQ(25, loaded.GetNumSensorNeurons());
    EXPECT_EQ(77, loaded.GetMotorScale());

    KheperaObstacleAvoidExperiment refused;
    ASSERT_TRUE(LoadFromText("<experiment-kheperaobstacleavoid motor_scale=\"200\" push_pull=\"1\" motion=\"1\">"
                             "</experiment-kheperaobstacleavoid>",
                             refused));
    // The refused scale is reported with the value that stays, here the default 12, and the load
    // as a whole still succeeds.
    EXPECT_TRUE(mStatus.Has("KheperaObstacleAvoidExperiment - motor_scale 200 is outside 1 ... 128, keeping 12."))
        << mStatus.Dump();
    EXPECT_EQ(12, refused.GetMotorScale());
    EXPECT_EQ(32, refused.GetNumSensorNeurons());
}
