// Egomotion estimation: the number of outputs, the edge tokens, the
// estimates read from the outputs, the noisy reflex that drives, the
// fitness on hand-made wheel speeds, the dialog, the log and the settings
// (with their ranges).
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exp/kheperaegomotionexperiment.h"
#include "experimentcycle.h"
#include "expnetwork.h"
#include "standinkhepera.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "support/scriptedprompt.h"

namespace
{
// Runs the experiment on a robot whose distances, vision and wheel speeds the tests write by hand.
// Prepare can be called again for a robot with another number of vision values, and Cycle plays
// one control cycle and returns its fitness. The experiment is declared after the robot it points
// to and is destroyed before it.
class EgomotionTest : public ::testing::Test
{
protected:
    void SetUp() override { Prepare(25); }
    void Prepare(unsigned char numVision)
    {
        // The old robot is destroyed here while the experiment still points to it, so the
        // experiment must not be used until SetRobot has run.
        mRobot.reset(new StandInKhepera(numVision));
        // Eight distances of 0 mean no obstacle, so the reflex adds nothing to the motor scale
        // unless a test sets them.
        Robot().distances.assign(8, 0);
        mExperiment.SetRobot(mRobot.get());
        ASSERT_EQ(0, mExperiment.InitRobot()) << mStatus.Dump();
        // The noise interval is shared by all experiments of the process. Without the restart a
        // test would begin in the middle of an interval left by the one before.
        KheperaEgomotionExperiment::RestartNoiseInterval();
    }
    StandInKhepImpl& Robot() { return mRobot->StandIn(); }
    // One cycle: the network's outputs are taken and the robot driven, then
    // the wheels report `left` and `right`; the cycle's fitness.
    float Cycle(const std::vector<float>& outputs, int left, int right)
    {
        // The network lives only in this call, so the experiment has to forget it before the
        // return.
        FixedOutputNetwork network(24, outputs);
        mExperiment.SetNeuralNetwork(&network);
        EXPECT_EQ(0, mExperiment.ProcessNNOutput());
        mExperiment.SetNeuralNetwork(nullptr);
        // The wheel speeds are set after the command and before the sensors are read.
        // ComputeFitness then compares the estimates that ProcessNNOutput stored with the speeds
        // measured in the same cycle.
        Robot().speedLeft = (signed char)left;
        Robot().speedRight = (signed char)right;
        EXPECT_EQ(0, mRobot->ReadSensors());
        return mExperiment.ComputeFitness();
    }

    CaptureStatus mStatus;
    std::unique_ptr<StandInKhepera> mRobot;
    KheperaEgomotionExperiment mExperiment;
};
} // namespace

TEST_F(EgomotionTest, TheOutputsFollowTheEvaluatedSpeeds)
{
    EXPECT_EQ("Vision-based egomotion estimation with Khepera", mExperiment.GetDesc());
    EXPECT_EQ("experiment-kheperaegomotion", mExperiment.GetXMLName());
    EXPECT_EQ(24, mExperiment.GetNumSensorNeurons());
    EXPECT_EQ(11u, mRobot->GetSensorMask());
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{0, false}}), Robot().flags);
    // There is one output for each evaluated speed, and push-pull doubles it: 2 x 2 = 4 with both
    // speeds, 0 with none.
    const struct
    {
        bool speed, diff, pushPull;
        int outputs;
    } cases[] = {{true, true, false, 2}, {true, true, true, 4}, {true, false, false, 1},
                 {false, true, true, 2}, {false, false, false, 0}, {false, false, true, 0}};
    for (const auto& c : cases)
    {
        mExperiment.SetEvaluate(c.speed, c.diff);
        mExperiment.SetPushPull(c.pushPull);
        EXPECT_EQ(c.outputs, mExperiment.GetNumOutputNeurons());
    }

    // The row needs 25 values, because the 24 inputs stand for the gaps between 25 neighbouring
    // pixels.
    StandInKhepera small(16);
    mExperiment.SetRobot(&small);
    EXPECT_EQ(KheperaEgomotionExperiment::ERR_TOO_FEW_PIXELS, mExperiment.InitRobot());
    EXPECT_TRUE(mStatus.Contains("KheperaEgomotionExperiment - The robot delivers 16 vision values")) << mStatus.Dump();
}

TEST_F(EgomotionTest, TokensMarkTheStrongEdgesOfTheRow)
{
    const struct
    {
        const char* what;
        unsigned char numVision;
        std::vector<std::pair<int, int>> pixels; // (selected pixel, grey) on a black row
        // Token p marks the step between pixels p and p + 1, whether it rises or falls. Pixels 12
        // to 15 in white give 11 (from 11 to 12) and 15 (from 15 to 16).  A step counts relative
        // to the strongest one: 100 is below 255 / 2 and is dropped, 120 is above 200 / 2 and
        // stays.
        std::vector<int> tokens;
    } cases[] = {
        {"a uniform row has none", 25, {}, {}},
        {"one step", 25, {{12, 255}, {13, 255}, {14, 255}, {15, 255}}, {11, 15}},
        {"the weaker of two edges below half the stronger", 25, {{5, 255}, {15, 100}}, {4, 5}},
        {"both edges above half the stronger", 25, {{5, 200}, {15, 120}}, {4, 5, 14, 15}},
        {"every second of 50 values", 50, {{5, 255}}, {4, 5}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Prepare(c.numVision);
        // 1 for 25 values and 2 for 50: selected pixel 5 is then value 10 of the row.
        const unsigned step = c.numVision / 25;
        std::vector<unsigned char> row(c.numVision, 0);
        for (const auto& p : c.pixels)
            row[p.first * step] = (unsigned char)p.second;
        // Value 31 lies between the selected pixels 15 (value 30) and 16 (value 32). If it were
        // read, further tokens would appear beside 4 and 5.
        if (step > 1)
            row[15 * step + 1] = 255; // between selected pixels: not seen
        Robot().vision = row;
        ASSERT_EQ(0, mRobot->ReadSensors());
        // The network needs no outputs, as ProcessNNOutput is not called here; it only records its
        // inputs.
        FixedOutputNetwork network(24, {});
        mExperiment.SetNeuralNetwork(&network);
        ASSERT_EQ(0, mExperiment.SetNNInput());
        mExperiment.SetNeuralNetwork(nullptr);
        ASSERT_EQ(24u, network.lastInput.size());
        std::vector<int> tokens;
        for (int p = 0; p < 24; ++p)
        {
            // An input has just two levels, 1 for a token and 0.5 for none. GetVisionToken must
            // tell the same as the inputs.
            if (network.lastInput[p] == 1.0f)
                tokens.push_back(p);
            else
                EXPECT_EQ(0.5f, network.lastInput[p]);
            EXPECT_EQ(network.lastInput[p] == 1.0f, mExperiment.GetVisionToken()[p]);
        }
        EXPECT_EQ(c.tokens, tokens);
    }
}

TEST_F(EgomotionTest, EstimatesAreTakenFromTheOutputsInOrder)
{
    // With push-pull an estimate is the difference of two outputs: 0.9 - 0.1 = 0.8 and 0.2 - 0.6 =
    // -0.4. A single output is stretched from 0 ... 1 to -1 ... 1: 0.75 gives 2 x 0.75 - 1 = 0.5.
    // When the differential speed is evaluated alone, it takes the first outputs.
    const struct
    {
        bool speed, diff, pushPull;
        std::vector<float> outputs;
        float detectedSpeed, detectedDiff;
    } cases[] = {
        {true, true, true, {0.9f, 0.1f, 0.2f, 0.6f}, 0.8f, -0.4f},
        {true, true, false, {0.75f, 0.25f}, 0.5f, -0.5f},
        {false, true, false, {0.75f}, 0.0f, 0.5f},
        {false, true, true, {0.2f, 0.6f}, 0.0f, -0.4f},
        {true, false, false, {1.0f}, 1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        // A new experiment for each case, so the estimate of a speed that is not evaluated shows
        // its initial 0 and not the value of the case before.
        KheperaEgomotionExperiment experiment;
        experiment.SetRobot(mRobot.get());
        ASSERT_EQ(0, experiment.InitRobot());
        experiment.SetEvaluate(c.speed, c.diff);
        experiment.SetPushPull(c.pushPull);
        FixedOutputNetwork network(24, c.outputs);
        experiment.SetNeuralNetwork(&network);
        EXPECT_EQ(0, experiment.ProcessNNOutput());
        EXPECT_NEAR(c.detectedSpeed, experiment.GetDetectedSpeed(), 1e-6);
        EXPECT_NEAR(c.detectedDiff, experiment.GetDetectedDiffSpeed(), 1e-6);
    }
}

TEST_F(EgomotionTest, TheFitnessComparesTheEstimatesWithTheMeasuredSpeeds)
{
    // Motor scale 5 and noise 4: wheel speeds are measured in units of 9.
    const float perfectBoth = (std::exp(4.0f) - 1.0f) / (std::exp(7.0f) - 1.0f);
    // Speed is (left + right) / 2 / 9 and differential speed (left - right) / 2 / 9, so wheels at
    // 9 and 0 give 0.5 for both, which outputs of 0.75 match. Speed alone scores 1 - error / 2: an
    // estimate of 0 against 1 gives 0.5, and -1 against 1 gives 0. With the differential speed
    // evaluated the score is exponential: the exponent in the numerator is 4 without an error and
    // 2 for an error of 1, so even a perfect estimate stays near 0.049.
    const struct
    {
        const char* what;
        bool speed, diff;
        std::vector<float> outputs; // single outputs
        int left, right;
        float fitness;
    } cases[] = {
        {"both perfect", true, true, {1.0f, 0.5f}, 9, 9, perfectBoth},
        {"both perfect while turning", true, true, {0.75f, 0.75f}, 9, 0, perfectBoth},
        {"speed alone, perfect", true, false, {1.0f}, 9, 9, 1.0f},
        {"speed alone, off by 1", true, false, {0.5f}, 9, 9, 0.5f},
        {"speed alone, estimated backwards", true, false, {0.0f}, 9, 9, 0.0f},
        {"differential speed alone, perfect", false, true, {0.5f}, 4, 4, perfectBoth},
        {"differential speed alone, off by 1", false, true, {0.5f}, 9, -9,
         (std::exp(2.0f) - 1.0f) / (std::exp(7.0f) - 1.0f)},
        {"nothing evaluated", false, false, {}, -9, 9, 1.0f},
    };
    // Pins the formula above to a number: 53.6 / 1095.6 is about 0.0489.
    EXPECT_NEAR(0.0489f, perfectBoth, 1e-4);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mExperiment.SetEvaluate(c.speed, c.diff);
        EXPECT_NEAR(c.fitness, Cycle(c.outputs, c.left, c.right), 1e-5);
    }
    // The last case left its measured speeds behind, although neither was evaluated: the
    // measurement does not depend on SetEvaluate.
    EXPECT_FLOAT_EQ(0.0f, mExperiment.GetSpeed()) << "(-9 + 9) / 2 / 9";
    EXPECT_FLOAT_EQ(-1.0f, mExperiment.GetDiffSpeed());
}

TEST_F(EgomotionTest, TheReflexDrivesWithNoiseThatChangesAtIntervals)
{
    // Without noise and obstacles both wheels get the motor scale.
    ASSERT_TRUE(mExperiment.SetMotorNoise(0));
    // With nothing evaluated the network needs no outputs, so Cycle can be given an empty list;
    // the reflex drives all the same.
    mExperiment.SetEvaluate(false, false);
    Cycle({}, 0, 0);
    // One cycle sends one motor command, so an index into the recorded commands is a cycle number.
    ASSERT_EQ(1u, Robot().motors.size());
    EXPECT_EQ(std::make_pair(5, 5), Robot().motors[0]);

    // The weights: front right (sensor 3) at 100 slows the left wheel by 9 and speeds the right one by 3.
    Robot().distances = {0, 0, 0, 100, 0, 0, 0, 0};
    Robot().motors.clear();
    Cycle({}, 0, 0);
    // 5 - 9 = -4 and 5 + 3 = 8: the motor scale plus the contribution of the one sensor that is
    // not 0.
    EXPECT_EQ(std::make_pair(-4, 8), Robot().motors[0]);

    // Noise 4, period 30 without variation: the commands hold for 30 cycles, within 5 +- 4.
    Robot().distances.assign(8, 0);
    ASSERT_TRUE(mExperiment.SetMotorNoise(4));
    ASSERT_TRUE(mExperiment.SetNoisePeriodNoise(0));
    // Needed after the settings change: the running interval was begun without motor noise and
    // with a varied length, and would otherwise be played to its end first.
    KheperaEgomotionExperiment::RestartNoiseInterval();
    Robot().motors.clear();
    for (int cycle = 0; cycle < 90; ++cycle)
    {
        if (cycle == 45)
        {
            // An epoch start does not restart the interval.
            EXPECT_EQ(0, mExperiment.InitEpoch(0));
            // Cycles 0 to 44 have run. The second interval began at cycle 30 and has used 15 of
            // its 30 cycles.
            EXPECT_EQ(15, KheperaEgomotionExperiment::GetNoiseCyclesLeft());
        }
        Cycle({}, 0, 0);
        // The counter is 29 after the first cycle of an interval and 0 after the last; cycle 30
        // draws a new noise and starts again at 29.
        EXPECT_EQ(29 - cycle % 30, KheperaEgomotionExperiment::GetNoiseCyclesLeft());
    }
    ASSERT_EQ(90u, Robot().motors.size());
    for (int cycle = 0; cycle < 90; ++cycle)
    {
        // Each command is compared with the first of its interval: cycle 47 with 47 - 17 = 30.
        EXPECT_EQ(Robot().motors[cycle - cycle % 30], Robot().motors[cycle]) << "cycle " << cycle;
        EXPECT_GE(Robot().motors[cycle].first, 1);
        EXPECT_LE(Robot().motors[cycle].first, 9);
    }
    EXPECT_NE(Robot().motors[0], Robot().motors[30]);

    // With a variation the intervals last 30 - 10 ... 30 + 10 cycles.
    ASSERT_TRUE(mExperiment.SetNoisePeriodNoise(10));
    // The 90 cycles above ended exactly with an interval, so the first cycle here already draws
    // its length with the new variation.
    for (int interval = 0; interval < 20; ++interval)
    {
        Cycle({}, 0, 0);
        // That first cycle is already counted off, hence the + 1. The inner loop starts at 1 for
        // the same reason and runs the interval down to 0, so that the next pass begins a new one.
        const int length = KheperaEgomotionExperiment::GetNoiseCyclesLeft() + 1;
        EXPECT_GE(length, 20);
        EXPECT_LE(length, 40);
        for (int k = 1; k < length; ++k)
            Cycle({}, 0, 0);
        ASSERT_EQ(0, KheperaEgomotionExperiment::GetNoiseCyclesLeft());
    }
}

TEST_F(EgomotionTest, TheDialogAsksSixQuestionsWithinEachOthersRanges)
{
    {
        // The prompt lives in its own block, so the second dialog gets a fresh script with no
        // answers or questions left over from this one.
        ScriptedPrompt prompt;
        prompt.Answer(ScriptedPrompt::CHOICE, 1)
            .Answer(ScriptedPrompt::CHOICE, 1)
            .Answer(ScriptedPrompt::NUMBER, 20)
            .Answer(ScriptedPrompt::NUMBER, 20)
            .Answer(ScriptedPrompt::NUMBER, 100)
            .Answer(ScriptedPrompt::NUMBER, 99);
        mExperiment.Configure();
        const std::vector<wxString> asked = {
            "choice: Configure Egomotion: Please select output scheme:",
            "choice: Configure Egomotion: Select speeds to evaluate:",
            "number: Configure Egomotion: Enter the motor scale (max speed used for Braitenberg).",
            "number: Configure Egomotion: Enter the motor noise (noise is uniform in range [-motor noise;motor "
            "Noise]).",
            "number: Configure Egomotion: Enter the number of cycles before changing motor noise value.",
            "number: Configure Egomotion: Enter the noise on the noise period (uniforme centered distribution).",
        };
        // The order matters beyond the wording: the scale is asked before the motor noise and the
        // period before its variation, because each first answer sets the range of the second.
        EXPECT_EQ(asked, prompt.Asked());
    }
    EXPECT_TRUE(mExperiment.GetPushPull());
    EXPECT_FALSE(mExperiment.GetEvaluateSpeed());
    EXPECT_TRUE(mExperiment.GetEvaluateDiffSpeed());
    EXPECT_EQ(20, mExperiment.GetMotorScale());
    EXPECT_EQ(20, mExperiment.GetMotorNoise());
    EXPECT_EQ(100, mExperiment.GetNoisePeriod());
    EXPECT_EQ(99, mExperiment.GetNoisePeriodNoise());
    {
        // A smaller scale and period: the noises above them are refused and limited.
        ScriptedPrompt prompt;
        // -1 cancels the choice, so push-pull stays as the first dialog set it. The second choice,
        // 0, selects the speed alone.
        prompt.Answer(ScriptedPrompt::CHOICE, -1)
            .Answer(ScriptedPrompt::CHOICE, 0)
            .Answer(ScriptedPrompt::NUMBER, 3)
            .Answer(ScriptedPrompt::NUMBER, 4)
            .Answer(ScriptedPrompt::NUMBER, 10)
            .Answer(ScriptedPrompt::NUMBER, 10);
        mExperiment.Configure();
    }
    EXPECT_TRUE(mExperiment.GetPushPull());
    EXPECT_TRUE(mExperiment.GetEvaluateSpeed());
    EXPECT_FALSE(mExperiment.GetEvaluateDiffSpeed());
    EXPECT_EQ(3, mExperiment.GetMotorScale());
    // The answer 4 is above the new scale of 3 and is refused, and the earlier noise of 20 no
    // longer fits either, so it is cut to 3. In the same way the variation ends at 10 - 1 = 9.
    EXPECT_EQ(3, mExperiment.GetMotorNoise());
    EXPECT_EQ(10, mExperiment.GetNoisePeriod());
    EXPECT_EQ(9, mExperiment.GetNoisePeriodNoise());
}

TEST_F(EgomotionTest, TheLogShowsMeasuredAndEstimatedSpeeds)
{
    // Wheels at 9 and 0 measure 0.50 and 0.50. The single outputs 1 and 0.25 are estimates of 1.00
    // and 2 x 0.25 - 1 = -0.50.
    const std::string text = LogOfOneCycle(mExperiment, [&] { Cycle({1.0f, 0.25f}, 9, 0); });
    EXPECT_NE(std::string::npos,
              text.find("Speed\tDiffSpeed\tEstimSpeed\tEstimDiffSpeed\n0.50\t0.50\t1.00\t-0.50\n"))
        << text;
}

TEST_F(EgomotionTest, SettingsRoundTripAndLoadedValuesStayInTheDialogsRanges)
{
    // The scale is set before the noise and the period before its variation: 7 would not fit the
    // default scale of 5, nor 150 the default period of 30.
    ASSERT_TRUE(mExperiment.SetMotorScale(50));
    ASSERT_TRUE(mExperiment.SetMotorNoise(7));
    ASSERT_TRUE(mExperiment.SetNoisePeriod(200));
    ASSERT_TRUE(mExperiment.SetNoisePeriodNoise(150));
    mExperiment.SetPushPull(true);
    mExperiment.SetEvaluate(true, false);
    const std::string saved = SaveToText(mExperiment);
    EXPECT_NE(std::string::npos, saved.find("<experiment-kheperaegomotion motor_scale=\"50\" motor_noise=\"7\" "
                                            "noise_period=\"200\" noise_period_noise=\"150\" push_pull=\"1\" "
                                            "eval_speed=\"1\" eval_diff_speed=\"0\">"))
        << saved;
    // A new experiment starts with the defaults 5, 4, 30 and 10, which all differ from the saved
    // numbers, so an attribute that was not read would show.
    KheperaEgomotionExperiment loaded;
    ASSERT_TRUE(LoadFromText(saved, loaded));
    EXPECT_EQ(50, loaded.GetMotorScale());
    EXPECT_EQ(7, loaded.GetMotorNoise());
    EXPECT_EQ(200, loaded.GetNoisePeriod());
    EXPECT_EQ(150, loaded.GetNoisePeriodNoise());
    EXPECT_TRUE(loaded.GetPushPull());
    EXPECT_TRUE(loaded.GetEvaluateSpeed());
    EXPECT_FALSE(loaded.GetEvaluateDiffSpeed());

    // A value outside its range is reported and the default kept, while the load itself succeeds.
    // The limits come from the other attributes: noise up to the scale, variation up to the period
    // less one. In the last case the noises are absent and their defaults 4 and 10 do not fit
    // scale 2 and period 5, so they are cut to 2 and 5 - 1 = 4.
    const struct
    {
        const char* attributes;
        const char* message;
        int noise, period, periodNoise;
    } cases[] = {
        {"motor_scale=\"5\" motor_noise=\"6\" noise_period=\"30\" noise_period_noise=\"10\"",
         "KheperaEgomotionExperiment - motor_noise 6 is outside 0 ... 5, keeping 4.", 4, 30, 10},
        {"motor_scale=\"5\" motor_noise=\"4\" noise_period=\"0\" noise_period_noise=\"10\"",
         "KheperaEgomotionExperiment - noise_period 0 is outside 1 ... 400, keeping 30.", 4, 30, 10},
        {"motor_scale=\"5\" motor_noise=\"4\" noise_period=\"70000\" noise_period_noise=\"10\"",
         "KheperaEgomotionExperiment - noise_period 70000 is outside 1 ... 400, keeping 30.", 4, 30, 10},
        {"motor_scale=\"5\" motor_noise=\"4\" noise_period=\"30\" noise_period_noise=\"30\"",
         "KheperaEgomotionExperiment - noise_period_noise 30 is outside 0 ... 29, keeping 10.", 4, 30, 10},
        {"motor_scale=\"5\" motor_noise=\"4\" noise_period=\"30\" noise_period_noise=\"-1\"",
         "KheperaEgomotionExperiment - noise_period_noise -1 is outside 0 ... 29, keeping 10.", 4, 30, 10},
        {"motor_scale=\"2\" noise_period=\"5\"",
         "KheperaEgomotionExperiment - motor_noise 4 and noise_period_noise 10 do not fit motor_scale 2 and "
         "noise_period 5, using 2 and 4.",
         2, 5, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // Cleared for each case, so a message found below belongs to this load.
        mStatus.Clear();
        KheperaEgomotionExperiment experiment;
        ASSERT_TRUE(LoadFromText(std::string("<experiment-kheperaegomotion ") + c.attributes +
                                     " push_pull=\"0\" eval_speed=\"1\" eval_diff_speed=\"1\">"
                                     "</experiment-kheperaegomotion>",
                                 experiment));
        EXPECT_TRUE(mStatus.Has(c.message)) << mStatus.Dump();
        EXPECT_EQ(c.noise, experiment.GetMotorNoise());
        EXPECT_EQ(c.period, experiment.GetNoisePeriod());
        EXPECT_EQ(c.periodNoise, experiment.GetNoisePeriodNoise());
    }
}
