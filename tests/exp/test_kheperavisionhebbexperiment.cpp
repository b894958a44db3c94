// Hebbian object distinction: the robot set-up, the floor score, the wander
// that prepares an epoch, the inputs with their principal-component
// projections (none before the first analysis, the record's end), the wheel
// commands, the log and the settings.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exp/kheperavisionhebbexperiment.h"
#include "experimentcycle.h"
#include "expnetwork.h"
#include "robot/koala.h"
#include "standinkhepera.h"
#include "support/capturestatus.h"
#include "support/roundtrip.h"
#include "utils/pca/sangerrule.h"
#include "utils/randomtools.h"

namespace
{
// Checks the experiment against a scripted 16-pixel robot: tests write raw readings into the
// robot, call the experiment and compare the motor commands, network inputs, scores or status
// lines that come out. Robot, experiment and captured status are shared within a test, so counters
// carry over from call to call and the order of calls matters. Tests that need projections or the
// frame record first run PrepareEpoch and then feed frames one at a time through InputFor. The
// starting readings are neutral: no wall in sight, a floor of 100 that scores 0 and an even grey
// row.
class HebbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRobot.reset(new StandInKhepera(16));
        Robot().distances.assign(8, 0);
        Robot().floor = {100};
        Robot().vision.assign(16, 128);
        mExperiment.SetRobot(mRobot.get());
        ASSERT_EQ(0, mExperiment.InitRobot()) << mStatus.Dump();
    }
    StandInKhepImpl& Robot() { return mRobot->StandIn(); }
    // Runs InitEpoch from cycle 0 on; the cycle at which it returned 0.
    int PrepareEpoch()
    {
        for (unsigned short cycle = 0; cycle < 200; ++cycle)
            if (mExperiment.InitEpoch(cycle) == 0)
                return cycle;
        // -1 means the preparation did not finish within 200 cycles; callers assert a result above
        // 0, so that failure stops the test.
        return -1;
    }
    // One control cycle's reading and input with `row` in view.
    std::vector<float> InputFor(const std::vector<unsigned char>& row)
    {
        Robot().vision = row;
        EXPECT_EQ(0, mRobot->ReadSensors());
        // The network lives only in this call, so the experiment's pointer to it is reset before
        // returning. The checks here are EXPECT because ASSERT cannot be used in a function that
        // returns a value.
        FixedOutputNetwork network(9, {0.5f, 0.5f});
        mExperiment.SetNeuralNetwork(&network);
        EXPECT_EQ(0, mExperiment.SetNNInput());
        mExperiment.SetNeuralNetwork(nullptr);
        return network.lastInput;
    }

    // Members are destroyed in reverse order, so the experiment goes before the robot whose raw
    // pointer it holds.
    CaptureStatus mStatus;
    std::unique_ptr<StandInKhepera> mRobot;
    KheperaVisionHebbExperiment mExperiment;
};

// 128 + a on the first half of the row and 128 - a on the second.
std::vector<unsigned char> Halves(int a)
{
    // Halves(40) gives 168 and 88, Halves(-40) the same values swapped, so equal numbers of both
    // average to 128 on every pixel. The size of a must stay at 127 or below to fit a byte.
    std::vector<unsigned char> row(16);
    for (int i = 0; i < 16; ++i)
        row[i] = (unsigned char)(i < 8 ? 128 + a : 128 - a);
    return row;
}
} // namespace

TEST_F(HebbTest, InitRobotSetsTheMaskAndRefusesACameraTooSmallForTheProjection)
{
    EXPECT_EQ("Vision-based object distinction with hebbian learning", mExperiment.GetDesc());
    EXPECT_EQ("experiment-kheperavisionhebb", mExperiment.GetXMLName());
    EXPECT_EQ(9, mExperiment.GetNumSensorNeurons());
    EXPECT_EQ(2, mExperiment.GetNumOutputNeurons());
    EXPECT_EQ(10, mExperiment.GetMotorScale());
    EXPECT_EQ(43u, mRobot->GetSensorMask());

    StandInKhepera small(15);
    mExperiment.SetRobot(&small);
    EXPECT_EQ(KheperaVisionHebbExperiment::ERR_TOO_FEW_PIXELS, mExperiment.InitRobot());
    EXPECT_TRUE(mStatus.Has("KheperaVisionHebbExperiment - The robot delivers 15 vision values, fewer than the 16 "
                            "pixels the principal components are computed from; choose a camera that has them. "
                            "Error code: 2"))
        << mStatus.Dump();
    Koala koala;
    mExperiment.SetRobot(&koala);
    EXPECT_EQ(KheperaVisionHebbExperiment::ERR_NOT_KHEPERA, mExperiment.InitRobot());
}

TEST_F(HebbTest, TheFloorReadingScoresTheCycle)
{
    // The readings sit on both sides of each band edge: 210, 150, 120, 95, 75 and 62 are the
    // lowest values of their bands. So 209 falls to 0.75 and 94 to -0.5. The scores are exact in
    // binary, which allows the comparison without a tolerance.
    const struct
    {
        int floor;
        float fitness;
    } cases[] = {{255, 1},    {210, 1},     {209, 0.75f}, {150, 0.75f}, {149, 0.5f}, {120, 0.5f},
                 {119, 0},    {100, 0},     {95, 0},      {94, -0.5f},  {75, -0.5f}, {74, -0.75f},
                 {62, -0.75f}, {61, -1},    {0, -1}};
    for (const auto& c : cases)
    {
        Robot().floor = {(unsigned char)c.floor};
        ASSERT_EQ(0, mRobot->ReadSensors());
        EXPECT_EQ(c.fitness, mExperiment.ComputeFitness()) << "floor " << c.floor;
        EXPECT_EQ(255 - c.floor, mExperiment.GetFloorInput());
    }
}

TEST_F(HebbTest, WallReadingsChooseTheReflex)
{
    // The two limits are exclusive. One reading above 230 is enough for LeaveWallBrownian to
    // answer true, while LeaveWall needs both sensors of the pair (0, 1) or (4, 5) above 250.
    // Eight readings of exactly 250 therefore give true and false.
    const struct
    {
        std::vector<unsigned char> d;
        bool brownian, wall;
    } cases[] = {
        {{230, 230, 230, 230, 230, 230, 230, 230}, false, false},
        {{0, 0, 0, 0, 0, 0, 0, 231}, true, false},
        {{251, 251, 0, 0, 0, 0, 0, 0}, true, true},
        {{0, 0, 0, 0, 251, 251, 0, 0}, true, true},
        {{251, 0, 251, 0, 251, 0, 251, 0}, true, false},
        {{0, 0, 0, 0, 0, 251, 251, 0}, true, false}, // (5, 6) is no front pair
        {{250, 250, 250, 250, 250, 250, 250, 250}, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.d));
        EXPECT_EQ(c.brownian, mExperiment.LeaveWallBrownian(c.d.data()));
        EXPECT_EQ(c.wall, mExperiment.LeaveWall(c.d.data()));
    }
}

TEST_F(HebbTest, TheRandomWalkAddsAForwardBiasedStepWithinTheMotorScale)
{
    // Seeding twice with 11 replays the same draws. They must be taken in the order BrownianMotion
    // uses: first one integer shared by both wheels, then a fraction for the left wheel and one
    // for the right.
    RandomTools::Init(11);
    const float t = RandomTools::RandInt16(3);
    const float r0 = RandomTools::RandFloat(8.0f), r1 = RandomTools::RandFloat(8.0f);
    RandomTools::Init(11);
    signed char speed[2] = {2, -3};
    mExperiment.BrownianMotion(speed);
    // The sum is limited to the motor scale of 10 first and then truncated toward zero: 13.2
    // becomes 10, 8.9 becomes 8 and -4.6 becomes -4.
    EXPECT_EQ((int)std::trunc(std::max(-10.0f, std::min(10.0f, 2 + r0 + 3 + t))), speed[0]);
    EXPECT_EQ((int)std::trunc(std::max(-10.0f, std::min(10.0f, -3 + r1 + 3 + t))), speed[1]);
    // Each step starts from the speeds the last one left, so without the limit the constant 3
    // would pile up over 200 steps.
    for (int step = 0; step < 200; ++step)
    {
        mExperiment.BrownianMotion(speed);
        ASSERT_LE(std::abs(speed[0]), 10);
        ASSERT_LE(std::abs(speed[1]), 10);
    }
}

TEST_F(HebbTest, TheWanderLastsFiftyCyclesAndMoreAndThenLeavesTheWalls)
{
    // Motor scale 1 keeps the random walk's commands within +-1, while the
    // robot's reflex drives forward at 2 and more: the commands show which ran.
    ASSERT_TRUE(mExperiment.SetMotorScale(1));
    const int end = PrepareEpoch();
    // With a drawn length of 12 the wander takes cycles 0 to 61, the wall-leaving steps 62 to 66,
    // and InitEpoch returns 0 at cycle 67. One motor command is sent in each of the 67 cycles
    // before that and none in the last.
    const int wander = 50 + mExperiment.GetCycleMotion();
    EXPECT_LT(mExperiment.GetCycleMotion(), 30);
    EXPECT_EQ(wander + 5, end) << "the wander, then five wall-leaving steps";
    ASSERT_EQ((size_t)end, Robot().motors.size());
    for (const auto& m : Robot().motors)
        ASSERT_LE(std::abs(m.first), 1) << "with every reading at 230 or below each step is a random one";
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{0, false}, {0, true}}), Robot().flags);
    EXPECT_EQ((std::vector<wxString>{"ktervix - virtual_wall disactive.", "ktervix - virtual_wall active."}),
              mStatus.Lines());
    EXPECT_EQ(5, mExperiment.GetStateCycle());
    EXPECT_EQ(0, mExperiment.GetNumCycleSanger());

    // The count of wall-leaving steps carries over: the next epoch ends with the wander.
    const int next = PrepareEpoch();
    // GetCycleMotion is read after the run, so the comparison uses the wander length that belongs
    // to this epoch. The step count is already 5, which leaves no wall-leaving steps to add.
    EXPECT_EQ(50 + mExperiment.GetCycleMotion(), next);

    // Near a wall the wander is the reflex.
    Robot().distances = {0, 0, 0, 0, 0, 0, 0, 240};
    // Clearing the earlier commands leaves only this cycle's. 240 is above the 230 limit, and a
    // command of 2 cannot come from a random walk held to 1.
    Robot().motors.clear();
    ASSERT_EQ(1, mExperiment.InitEpoch(0));
    ASSERT_EQ(1u, Robot().motors.size());
    EXPECT_GE(Robot().motors[0].first, 2);
}

TEST_F(HebbTest, OnAMarkedZoneTheWanderGoesOnUpToCycle114)
{
    // Both ends of the floor scale count as marked. The ordinary wander ends before cycle 80, so
    // only the zone can stretch it this far. The second pass starts with the 5 steps of the first
    // and still takes five more, so the count starts over on a zone.
    for (int floor : {255, 0})
    {
        SCOPED_TRACE(floor);
        Robot().floor = {(unsigned char)floor};
        // Five wall-leaving steps after the zone: cycles 115 ... 119.
        EXPECT_EQ(120, PrepareEpoch());
        EXPECT_EQ(5, mExperiment.GetStateCycle());
    }
}

TEST_F(HebbTest, InputsArePairedDistancesAndProjectionsThatStartAtZero)
{
    ASSERT_GT(PrepareEpoch(), 0);
    // Each distance input is the larger reading of a neighbouring pair divided by 255: 51 and 102
    // give 0.4, where their sum would give 0.6.
    Robot().distances = {255, 0, 51, 102, 0, 0, 0, 204};
    // Alternating frames with the mean 128 on every pixel.
    for (int cycle = 0; cycle < 10; ++cycle)
    {
        const std::vector<float> input = InputFor(Halves(cycle % 2 == 0 ? 40 : -40));
        ASSERT_EQ(9u, input.size());
        EXPECT_FLOAT_EQ(1.0f, input[0]);
        EXPECT_FLOAT_EQ(0.4f, input[1]);
        EXPECT_FLOAT_EQ(0.0f, input[2]);
        EXPECT_FLOAT_EQ(0.8f, input[3]);
        for (int j = 4; j < 9; ++j)
            EXPECT_EQ(0.0f, input[j]) << "cycle " << cycle << ": no analysis yet";
    }
    EXPECT_EQ(0.0f, mExperiment.GetSangerRule().GetEigenValues()[0]);

    // Cycle 10 analyses the ten frames: the first projection sees the halves.
    const std::vector<float> input = InputFor(Halves(40));
    EXPECT_GT(mExperiment.GetSangerRule().GetEigenValues()[0], 0.0f);
    EXPECT_GT(std::fabs(input[4]), 1.0f);
    // The frames differ only along one pattern, the first half against the second, so a single
    // component carries all the variance.
    for (int j = 5; j < 9; ++j)
        EXPECT_EQ(0.0f, input[j]) << "no variance along the other directions";
    // The mean frame projects to 0.
    const std::vector<float> mean = InputFor(std::vector<unsigned char>(16, 128));
    for (int j = 4; j < 9; ++j)
        EXPECT_EQ(0.0f, mean[j]);
    EXPECT_EQ(12, mExperiment.GetNumCycleSanger());
}

TEST_F(HebbTest, BeyondTheRecordFramesAreProjectedButNotRecordedAndThatIsSaidOnce)
{
    ASSERT_GT(PrepareEpoch(), 0);
    // Drops the virtual wall messages of the preparation, so the later line count covers the
    // frames alone.
    mStatus.Clear();
    for (int cycle = 0; cycle < 300; ++cycle)
        InputFor(Halves(cycle % 2 == 0 ? 40 : -40));
    EXPECT_EQ(300, mExperiment.GetNumCycleSanger());
    EXPECT_TRUE(mStatus.Lines().empty()) << mStatus.Dump();
    const float eigenvalue = mExperiment.GetSangerRule().GetEigenValues()[0];
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        // Frames the record never saw: projected with the last analysis.
        const std::vector<float> input = InputFor(Halves(60));
        for (float v : input)
            ASSERT_TRUE(std::isfinite(v));
        EXPECT_GT(std::fabs(input[4]), 1.0f);
    }
    EXPECT_EQ(eigenvalue, mExperiment.GetSangerRule().GetEigenValues()[0]) << "no analysis beyond the record";
    EXPECT_EQ(300, mExperiment.GetNumCycleSanger());
    ASSERT_EQ(1u, mStatus.Lines().size()) << mStatus.Dump();
    EXPECT_TRUE(mStatus.Contains("KheperaVisionHebbExperiment - The epoch is longer than the 300 cycles"));

    // The next epoch records from its first frame again.
    ASSERT_GT(PrepareEpoch(), 0);
    InputFor(Halves(40));
    EXPECT_EQ(1, mExperiment.GetNumCycleSanger());
}

TEST_F(HebbTest, OutputsAroundOneHalfDriveTheWheels)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        // The command is (output - 0.5) times the motor scale of 10, truncated: 0.8 gives 3 and
        // 0.45 gives -0.5, hence 0. Not-a-number becomes 0, and 100 would give 995 but is held at
        // 127.
        std::vector<float> outputs;
        int left, right;
    } cases[] = {{{1, 0}, 5, -5}, {{0.5f, 0.5f}, 0, 0}, {{0.8f, 0.45f}, 3, 0}, {{nan, 100}, 0, 127}};
    for (const auto& c : cases)
        EXPECT_EQ(std::make_pair(c.left, c.right), WheelCommandFor(mExperiment, *mRobot, 9, c.outputs));
}

TEST_F(HebbTest, TheLogAndTheSettings)
{
    FixedOutputNetwork network(9, {0.25f, 1.0f});
    // The outputs are taken over before the inputs are set, and both must happen inside the logged
    // cycle. The single reading of 255 becomes the first 1.00; the projections are 0.00 as no
    // analysis has run.
    const std::string text = LogOfOneCycle(mExperiment, [&] {
        mExperiment.SetNeuralNetwork(&network);
        Robot().distances = {255, 0, 0, 0, 0, 0, 0, 0};
        ASSERT_EQ(0, mRobot->ReadSensors());
        mExperiment.ProcessNNOutput();
        mExperiment.SetNNInput();
        mExperiment.SetNeuralNetwork(nullptr);
    });
    EXPECT_NE(std::string::npos, text.find("NeuronInput[0..8] Output[0..1]\n"
                                           "1.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.25 1.00 \n"))
        << text;

    ASSERT_TRUE(mExperiment.SetMotorScale(33));
    const std::string saved = SaveToText(mExperiment);
    EXPECT_NE(std::string::npos, saved.find("<experiment-kheperavisionhebb motor_scale=\"33\">")) << saved;
    KheperaVisionHebbExperiment loaded;
    ASSERT_TRUE(LoadFromText(saved, loaded));
    EXPECT_EQ(33, loaded.GetMotorScale());
    for (const char* value : {"0", "300"})
    {
        // A new object for each value shows that a refused scale leaves the default of 10. The
        // load itself still succeeds, and only the status line tells of the refusal.
        KheperaVisionHebbExperiment refused;
        ASSERT_TRUE(LoadFromText(std::string("<experiment-kheperavisionhebb motor_scale=\"") + value +
                                     "\"></experiment-kheperavisionhebb>",
                                 refused));
        EXPECT_EQ(10, refused.GetMotorScale());
        EXPECT_TRUE(mStatus.Has(wxString("KheperaVisionHebbExperiment - motor_scale ") + value +
                                " is outside 1 ... 128, keeping 10."))
            << mStatus.Dump();
    }
}
