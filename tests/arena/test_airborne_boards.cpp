// The program's airship and flyer over the real Serial Port link against the
// arena's stand-ins for their boards, which are written from the packet
// tables on their own: every exchange, every value the robots take from the
// replies, the embedded epoch against the program's own emulation of the
// network, and the battery that fails.
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "arena/airbornecamera.h"
#include "arena/airshipmodel.h"
#include "ga/genome.h"
#include "nn/nntestcontext.h"
#include "nn/picsigmoid/picsigmnn.h"
#include "nn/picsigmoid/picsigmnnfactory.h"
#include "robot/glidra.h"
#include "robot/skyla2.h"
#include "support/airborneboard.h"
#include "support/capturestatus.h"

namespace
{
const uint32_t SEED = 7;
const double STEP = 0.1;

using AirshipBoard = AirborneBoard<AirshipSession>;
using FlyerBoard = AirborneBoard<FlyerSession>;

class AirshipBoardTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { Skyla2::ResetFailureCount(); }
    // The airship on the Serial Port to `board`, connected.
    void Connect(AirshipBoard& board, unsigned char numVision)
    {
        board.Reach(mPort);
        // Short waits: a silent board costs a quarter of a second.
        SerialTimeouts t;
        t.readIntervalMs = 5;
        t.readTotalMs = 5;
        mPort.SetTimeouts(t);
        mRobot.SetCommLink(&mPort);
        mRobot.SetSimulation(Simulated() ? 1 : 0);
        mRobot.SetNumVision(numVision);
        mRobot.Initialize();
        ASSERT_EQ(0, mRobot.Connect()) << mStatus.Dump();
    }
    bool Simulated() const { return GetParam(); }
    void TearDown() override { mRobot.Disconnect(); }

    CaptureStatus mStatus;
    SerialPort mPort;
    Skyla2 mRobot;
};
} // namespace

INSTANTIATE_TEST_SUITE_P(RealAndSimulated, AirshipBoardTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Simulated" : "Real"; });

// The robot's readings are what the board's room shows: a second model of
// the same room and seed, given the same commands, gives the same bytes.
TEST_P(AirshipBoardTest, ReadingsAndMotorCommandsMatchTheRoom)
{
    AirshipBoard board(SEED, Simulated(), TIMING_LOCKSTEP, STEP);
    Connect(board, 8);
    AirshipModel twin(board.GetWorld(), SEED);

    ASSERT_EQ(0, mRobot.ReadSensors()) << mStatus.Dump();
    std::vector<uint8_t> expected = twin.SixValues();
    expected.resize(8, 0);
    EXPECT_EQ(expected, std::vector<uint8_t>(mRobot.GetVisionData(), mRobot.GetVisionData() + 8));
    EXPECT_EQ(0, mRobot.GetSpeed());
    EXPECT_EQ(twin.AltitudeByte(Simulated()), mRobot.GetDistance());
    EXPECT_EQ(twin.YawGyroByte(), mRobot.GetYawGyro());
    EXPECT_FLOAT_EQ((float)twin.BatteryByte(), mRobot.GetLastVBat());
    EXPECT_EQ(0, mRobot.GetError());

    // Full ahead, a little yaw: the room moves one step per command.
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_EQ(0, mRobot.SetMotors((signed char)127, (signed char)20, (signed char)0)) << mStatus.Dump();
        twin.Command(127, 20, 0);
        twin.Step(STEP);
    }
    ASSERT_EQ(0, mRobot.ReadSensors());
    expected = twin.SixValues();
    EXPECT_EQ(expected[0], mRobot.GetVisionData()[0]);
    EXPECT_EQ(expected[5], mRobot.GetVisionData()[5]);
    EXPECT_GT(mRobot.GetSpeed(), 0);
    EXPECT_EQ(twin.SpeedByte(), mRobot.GetSpeed());
    EXPECT_EQ(twin.YawGyroByte(), mRobot.GetYawGyro());
    EXPECT_GT(mRobot.GetYawGyro(), 128);

    // 50 values: the camera row.
    mRobot.SetNumVision(50);
    ASSERT_EQ(0, mRobot.ReadSensors());
    expected = twin.Camera(50);
    EXPECT_EQ(expected, std::vector<uint8_t>(mRobot.GetVisionData(), mRobot.GetVisionData() + 50));

    board.Stop();
    EXPECT_EQ(20, board.Inside().GetExposure()); // 2 ms x 10
    EXPECT_DOUBLE_EQ(1.0, board.Inside().GetPowerRange());
    EXPECT_EQ(3, board.Inside().GetReadings());
    EXPECT_EQ(twin.GetPose().position.x, board.Inside().Model().GetPose().position.x);
}

// A wall stops the envelope and sets the front bumper.
TEST_P(AirshipBoardTest, AWallStopsTheAirship)
{
    AirshipBoard board(SEED, Simulated(), TIMING_LOCKSTEP, 1.0);
    Connect(board, 8);
    for (int i = 0; i < 6; ++i) // 0.5 m/s from the middle of a 4 m room: the wall within 6 s
        ASSERT_EQ(0, mRobot.SetMotors((signed char)127, (signed char)0, (signed char)0));
    ASSERT_EQ(0, mRobot.ReadSensors());
    EXPECT_EQ(1, mRobot.GetBumperStatus());
    EXPECT_EQ(0, mRobot.GetSpeed());
}

// The board runs the uploaded genome on its own arithmetic; the program's
// emulation of the same network, driven through the same room cycle by
// cycle, reaches the same cycle count and summed speed.
TEST_P(AirshipBoardTest, AnEmbeddedEpochMatchesTheProgramsEmulation)
{
    AirshipBoard board(SEED, Simulated(), TIMING_LOCKSTEP, STEP);
    Connect(board, 8);
    NNTestContext context(6, 2);
    PicSigmNNFactory factory(&context);
    factory.GetGenomeLength();
    const std::unique_ptr<Genome> genome = GenomeOfWeights(FLYING_WEIGHTS);
    std::unique_ptr<NeuralNetwork> network(factory.Create(genome.get()));
    PicSigmNN* pic = dynamic_cast<PicSigmNN*>(network.get());
    ASSERT_NE(nullptr, pic);

    ASSERT_EQ(0, mRobot.SetEmbeddedGenome(pic->GetEmbeddedGenomeBuffer(), pic->GetEmbeddedGenomeBufferSize()))
        << mStatus.Dump();
    const unsigned short cycles = 40, cycleMs = 25;
    ASSERT_EQ(0, mRobot.StartEmbeddedEpoch(cycles, cycleMs)) << mStatus.Dump();
    EXPECT_EQ(cycles, mRobot.GetActualEmbeddedNumCycles());

    // The same epoch with the program's network in the loop.
    AirshipModel twin(board.GetWorld(), SEED);
    pic->AllocActivityStorage(cycles);
    unsigned expectedFitness = 0;
    for (unsigned short c = 0; c < cycles; ++c)
    {
        const signed char front = (signed char)((pic->GetOutputValue(0) - 0.5f) * 127.0f);
        const signed char yaw = (signed char)((pic->GetOutputValue(1) - 0.5f) * 127.0f);
        twin.Command(front, yaw, 0);
        twin.Step(cycleMs / 1000.0);
        const std::vector<uint8_t> values = twin.SixValues();
        float inputs[6];
        for (int s = 0; s < 6; ++s)
            inputs[s] = values[s] / 255.0f;
        pic->SetCurrentCycle(c);
        pic->SetInput(inputs);
        pic->Compute();
        if (twin.SpeedByte() > 0)
            expectedFitness += (unsigned)twin.SpeedByte();
    }
    EXPECT_GT(expectedFitness, 0u) << "a genome that flies forward shows more";
    EXPECT_EQ(expectedFitness, mRobot.GetEmbeddedFitness());
    board.Stop();
    EXPECT_TRUE(board.Inside().IsNetworkLoaded());
    EXPECT_EQ(pic->GetBoard().GetMemPot(0), board.Inside().Network().snnMemPot[0]);
    EXPECT_EQ(pic->GetBoard().GetMemPot(1), board.Inside().Network().snnMemPot[1]);
}

// What the board refuses comes back as the robot's header code.
TEST_P(AirshipBoardTest, RefusedUploadsAndEpochsGiveTheHeaderCode)
{
    AirshipBoard board(SEED, Simulated(), TIMING_LOCKSTEP, STEP);
    Connect(board, 8);
    EXPECT_EQ(BoardLink::ERR_HEADER, mRobot.StartEmbeddedEpoch(5, 10)) << "no network yet";
    unsigned char tooShort[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(BoardLink::ERR_HEADER, mRobot.SetEmbeddedGenome(tooShort, 5));
    EXPECT_TRUE(mStatus.Has("BTervix - Incorrect packet header (0xAA,1) on receive acknowledge for set genome."))
        << mStatus.Dump();
}

// A battery that fails after two readings: the board answers no more, and
// the third failed reading in a row writes the battery alert, once.
TEST_P(AirshipBoardTest, AFailingBatteryRaisesTheAlertOnceAfterThreeFailedReadings)
{
    AirshipBoard board(SEED, Simulated(), TIMING_LOCKSTEP, STEP, 2L);
    Connect(board, 8);
    auto alerts = [this] {
        int n = 0;
        for (const wxString& line : mStatus.Lines())
            n += line.Contains("Batteries may need to be changed") ? 1 : 0;
        return n;
    };
    EXPECT_EQ(0, mRobot.ReadSensors());
    EXPECT_EQ(254.0f, mRobot.GetBatteryLevel()) << "the first reading counts as full";
    EXPECT_EQ(0, mRobot.ReadSensors());
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(0, mRobot.ReadSensors());
    EXPECT_EQ(0, alerts());
    EXPECT_NE(0, mRobot.ReadSensors());
    EXPECT_EQ(1, alerts()) << mStatus.Dump();
    EXPECT_NE(0, mRobot.ReadSensors());
    EXPECT_EQ(1, alerts());
    EXPECT_EQ(4, Skyla2::GetFailureCount());
}

// --- the flyer ---

TEST(FlyerBoardTest, CameraSettingsAndMotorCommandsByteForByte)
{
    CaptureStatus status;
    FlyerBoard board(SEED, TIMING_LOCKSTEP, STEP);
    SerialPort port;
    board.Reach(port);
    Glidra robot;
    robot.SetCommLink(&port);
    robot.Initialize();
    ASSERT_EQ(0, robot.Connect()) << status.Dump();

    // Trims 35 and 0: (0, 0, -1) sends 33 03 00 23 00, and the camera comes back.
    float speeds[3] = {0.0f, 0.0f, -1.0f};
    ASSERT_EQ(0, robot.SetMotors(speeds)) << status.Dump();
    ArenaNoise noise(SEED);
    FlyerSession clock(board.GetWorld(), SEED, TIMING_LOCKSTEP, STEP);
    std::vector<uint8_t> expected = AirborneCameraRow(board.GetWorld(), clock.PoseAt(STEP), 32, 60.0, 1.0, noise);
    EXPECT_EQ(expected, std::vector<uint8_t>(robot.GetVisionData(), robot.GetVisionData() + 32));

    // The fourth button brightens the picture by 1/16.
    int buttons[1] = {Glidra::BUTTON_BRIGHTER};
    float axes[4] = {0.0f, -0.5f, 0.0f, 1.0f};
    ASSERT_EQ(0, robot.ManualControl(buttons, axes)) << status.Dump();
    expected = AirborneCameraRow(board.GetWorld(), clock.PoseAt(2 * STEP), 32, 60.0, 17.0 / 16.0, noise);
    EXPECT_EQ(expected, std::vector<uint8_t>(robot.GetVisionData(), robot.GetVisionData() + 32));

    board.Stop();
    EXPECT_EQ(17, board.Inside().GetBrightness());
    EXPECT_EQ((int)Glidra::INITIAL_FLAGS, board.Inside().GetFlags());
    EXPECT_EQ(255, board.Inside().GetMotor());
    EXPECT_EQ(robot.GetPitchValue(), board.Inside().GetPitch());
    EXPECT_EQ(robot.GetDirValue(), board.Inside().GetDirection());
    EXPECT_DOUBLE_EQ(2 * STEP, board.Inside().GetTime());
}

// The flyer circles the room's centre at its constant speed.
TEST(FlyerBoardTest, TheFlyerCirclesAtConstantSpeed)
{
    World world;
    std::string error;
    ASSERT_EQ(0, WorldLoader::Parse(AirborneRoom(), "room.world", world, error)) << error;
    FlyerSession flyer(world, SEED, TIMING_LOCKSTEP, STEP);
    const Vec2 centre(2000.0, 2000.0);
    for (double t : {0.0, 1.0, 2.5, 7.0})
    {
        const Pose a = flyer.PoseAt(t), b = flyer.PoseAt(t + 0.01);
        EXPECT_NEAR(1000.0, (a.position - centre).Length(), 1e-6);
        EXPECT_NEAR(FlyerSession::SPEED * 0.01, (b.position - a.position).Length(), 0.01);
        // It looks along its path.
        EXPECT_NEAR(0.0, (a.position - centre).Dot(Vec2::FromAngle(a.heading)), 1e-6);
    }
}

// In real time the room follows the clock, and an epoch ends when its
// cycles' time has passed.
TEST(AirshipRealTimeTest, TheRoomAndTheEpochFollowTheClock)
{
    World world;
    std::string error;
    ASSERT_EQ(0, WorldLoader::Parse(AirborneRoom(), "room.world", world, error)) << error;
    AirshipSession board(world, SEED, true, TIMING_REALTIME, STEP);
    std::string out;
    board.Feed("\x31\x03\x7F\x00\x00", 5, out);
    EXPECT_EQ(std::string("\x31\x00", 2), out);
    EXPECT_EQ(0.0, board.Model().GetSpeed()) << "no time has passed";
    board.AdvanceTo(1.0);
    EXPECT_GT(board.Model().GetSpeed(), 0.0);

    std::string genome("\xAA\x12", 2);
    for (unsigned char w : FLYING_WEIGHTS)
        genome += (char)w;
    out.clear();
    board.Feed(genome.data(), genome.size(), out);
    board.Feed("\xA0\x04\x0A\x00\x64\x00", 6, out); // 10 cycles of 100 ms
    EXPECT_EQ(std::string("\xAA\x00\xA0\x00", 4), out);
    EXPECT_TRUE(board.HasTimedWork());
    out.clear();
    board.Poll(1.55, out);
    EXPECT_EQ("", out) << "half the epoch";
    board.Poll(2.05, out);
    ASSERT_EQ(6u, out.size());
    EXPECT_EQ(std::string("\xA0\x04\x0A\x00", 4), out.substr(0, 4));
    EXPECT_FALSE(board.HasTimedWork());
}
