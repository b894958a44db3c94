// The program's extension-board Khepera against the simulated arena's board,
// which is written from the packet table on its own: over the Serial Port
// link on a pseudo-terminal and over the simulator link on a loopback
// socket. Every exchange, every camera, and the packing round trip: a genome
// packed by the program, uploaded and unpacked by the arena's board, gives
// the same spikes there as the program's emulation of it on the same inputs.
#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/socket.h>

#include "arena/arena.h"
#include "arena/boardsession.h"
#include "arena/lineserver.h"
#include "arena/ptyserver.h"
#include "arena/socketserver.h"
#include "arena/worldloader.h"
#include "comm/serialport.h"
#include "comm/webots.h"
#include "ga/genome.h"
#include "nn/nntestcontext.h"
#include "nn/perceptron/genomebits.h"
#include "nn/picspiking/picnn.h"
#include "nn/picspiking/picnnfactory.h"
#include "robot/khepera.h"
#include "robot/khepera/tervixkhep.h"
#include "support/capturestatus.h"

namespace
{
enum Transport
{
    PTY,
    SOCKET
};

const char* const WORLD = "size 800 800\nbox 0 0 800 800 white stripes 30 0.15 0.85\n"
                          "cylinder 600 400 30 dark stripes 20 0.9 0.1\nfloor 0.7\nstart 300 400 0\n";

// The arena's board for robot 0 on a pseudo-terminal or a free loopback
// port, served in a thread until Stop; only then may a test look inside.
class ArenaBoard
{
public:
    explicit ArenaBoard(Transport transport)
    {
        World world;
        std::string error;
        EXPECT_EQ(0, WorldLoader::Parse(WORLD, "board.world", world, error)) << error;
        EXPECT_EQ(0, Arena::Create(world, "board.world", ROBOT_KHEPERA, 5, mArena, error)) << error;
        mSession.reset(new BoardSession(*mArena, TIMING_LOCKSTEP, 0.1));
        IRobotLine* line = nullptr;
        if (transport == PTY)
        {
            EXPECT_EQ(0, mPty.Open(error)) << error;
            line = &mPty;
        }
        else
        {
            EXPECT_EQ(0, mSocket.Open(0, error)) << error;
            line = &mSocket;
        }
        mThread = std::thread([this, line] {
            std::string error;
            ServeLines({line}, {mSession.get()}, nullptr, mStop, error);
        });
    }
    ~ArenaBoard() { Stop(); }
    void Stop()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }
    const std::string& DevicePath() const { return mPty.GetSlavePath(); }
    unsigned short Port() const { return mSocket.GetPort(); }
    BoardSession& Session() { return *mSession; }

private:
    std::unique_ptr<Arena> mArena;
    std::unique_ptr<BoardSession> mSession;
    PtyServer mPty;
    SocketServer mSocket;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

class TervixArenaTest : public ::testing::TestWithParam<Transport>
{
protected:
    static void SetUpTestSuite() { wxSocketBase::Initialize(); }

    void SetUp() override
    {
        mBoard.reset(new ArenaBoard(GetParam()));
        if (GetParam() == PTY)
        {
            SerialTimeouts t;
            t.readIntervalMs = 5;
            t.readTotalMs = 5;
            mSerial.SetCommPort(mBoard->DevicePath());
            mSerial.SetTimeouts(t);
            mLink = &mSerial;
        }
        else
        {
            mWebots.SetPort(mBoard->Port());
            mWebots.SetReceiveTimeout(1000);
            mLink = &mWebots;
        }
        ASSERT_TRUE(mRobot.SetImpl(KHEPERA_TERVIX));
        mRobot.SetCommLink(mLink);
        mRobot.Initialize();
    }
    void TearDown() override
    {
        mRobot.Disconnect();
        mBoard->Stop();
    }
    TervixKhep* Impl() { return static_cast<TervixKhep*>(mRobot.GetImpl()); }

    CaptureStatus mStatus;
    std::unique_ptr<ArenaBoard> mBoard;
    SerialPort mSerial;
    Webots mWebots;
    CommLink* mLink = nullptr;
    Khepera mRobot;
};

std::string TransportName(const ::testing::TestParamInfo<Transport>& info)
{
    return info.param == PTY ? "SerialPortOnAPseudoTerminal" : "WebotsOnALoopbackSocket";
}

std::vector<int> Bytes(const unsigned char* data, int count)
{
    return std::vector<int>(data, data + count);
}
} // namespace

TEST_P(TervixArenaTest, EveryExchangeOfTheProgramIsAnsweredAsItExpects)
{
    Impl()->SetVisionMode(KTervix_TSL3301);
    mRobot.SetSensorMask(SENSOR_SPEED | SENSOR_DISTANCE | SENSOR_FLOOR | SENSOR_AMBIENT | SENSOR_VISION |
                         SENSOR_ANALOG | SENSOR_DELTA_POSITION);
    ASSERT_EQ(0, mRobot.AttemptConnect()) << mStatus.Dump();
    for (int cycle = 0; cycle < 10; ++cycle)
    {
        ASSERT_EQ(0, mRobot.SetMotors(8, 12)) << mStatus.Dump();
        ASSERT_EQ(0, mRobot.ReadSensors()) << mStatus.Dump();
    }
    EXPECT_EQ(8, mRobot.GetSpeedLeft());
    EXPECT_EQ(12, mRobot.GetSpeedRight());
    // 8 and 12 units for 100 ms: 80 and 120 pulses, 40 and 60 units of 2 pulses.
    EXPECT_EQ(40, mRobot.GetDeltaPositionLeft());
    EXPECT_EQ(60, mRobot.GetDeltaPositionRight());
    // The analog reply announced its own count.
    EXPECT_EQ(6, mRobot.GetNumAnalog());
    EXPECT_EQ(mRobot.GetFloorData()[0], mRobot.GetAnalogData()[3]);
    EXPECT_NEAR((100 + 800 * 0.7) / 4, mRobot.GetFloorData()[0], 8);
    EXPECT_EQ(25, mRobot.GetNumVision());
    int dark = 0, light = 0;
    for (int p : Bytes(mRobot.GetVisionData(), 25))
    {
        dark += p < 70;
        light += p > 140;
    }
    EXPECT_GT(dark, 2) << "the stripes of the wall ahead";
    EXPECT_GT(light, 2);
    EXPECT_EQ(0, mRobot.SetFlag(0, true)) << mStatus.Dump();
    EXPECT_EQ(0, mRobot.SetFlag(0, false)) << mStatus.Dump();
    EXPECT_EQ(0, mRobot.ResetPos());
    int buttons[1] = {8};
    float axes[4] = {0, 0, 0, 0};
    EXPECT_EQ(0, Impl()->ManualControl(buttons, axes)) << mStatus.Dump();
    EXPECT_EQ(0, mRobot.Disconnect());
    mBoard->Stop();
    EXPECT_EQ(5, mBoard->Session().GetExposure()) << "the exposure set up at connection, then lengthened";
    EXPECT_FALSE(mBoard->Session().GetVirtualWall());
}

TEST_P(TervixArenaTest, EachCameraDeliversItsPixelCount)
{
    const struct
    {
        KTervixVision camera;
        int values;
    } cameras[] = {{KTervix_TSL3301, 25}, {KTervix_VLQX, 32}, {KTervix_K213, 16}, {KTervix_TSL3301_Laplace, 32}};
    mRobot.SetSensorMask(SENSOR_VISION);
    ASSERT_EQ(0, mRobot.AttemptConnect()) << mStatus.Dump();
    for (const auto& c : cameras)
    {
        SCOPED_TRACE(c.values);
        Impl()->SetVisionMode(c.camera);
        ASSERT_EQ(0, mRobot.ReadVisionSensors()) << mStatus.Dump();
        EXPECT_EQ(c.values, mRobot.GetNumVision());
        const std::vector<int> pixels = Bytes(mRobot.GetVisionData(), c.values);
        EXPECT_NE(*std::min_element(pixels.begin(), pixels.end()), *std::max_element(pixels.begin(), pixels.end()));
    }
}

// The program packs a genome, the arena's board unpacks it and runs it one
// cycle at a time; after each cycle the program reads the pixels the board's
// network saw and its own emulation computes on them. At the end both hold
// the same wiring, potentials, spikes and spike counts.
TEST_P(TervixArenaTest, AGenomePackedByTheProgramSpikesOnTheBoardAsTheEmulationDoes)
{
    Impl()->SetVisionMode(KTervix_TSL3301);
    mRobot.SetSensorMask(SENSOR_VISION);
    ASSERT_EQ(0, mRobot.AttemptConnect()) << mStatus.Dump();

    std::mt19937 random(17);
    std::vector<unsigned char> genes(PicNNFactory::GENOME_LENGTH);
    for (size_t g = 0; g < genes.size(); ++g)
        genes[g] = random() % 3 == 0 ? 1 : 0;
    NNTestContext context(32, 2);
    PicNNFactory factory(&context);
    std::unique_ptr<Genome> genome = GenomeOf(genes);
    std::unique_ptr<PicNN> emulation(static_cast<PicNN*>(factory.Create(genome.get())));
    ASSERT_TRUE(emulation);
    ASSERT_EQ(0, mRobot.SetEmbeddedGenome(emulation->GetEmbeddedGenomeBuffer(),
                                          emulation->GetEmbeddedGenomeBufferSize()))
        << mStatus.Dump();

    const int cycles = 25;
    int spikes = 0;
    for (int c = 0; c < cycles; ++c)
    {
        ASSERT_EQ(0, mRobot.StartEmbeddedEpoch(1, 5)) << mStatus.Dump();
        EXPECT_EQ(1, mRobot.GetActualEmbeddedNumCycles());
        ASSERT_EQ(0, mRobot.ReadVisionSensors()) << mStatus.Dump();
        std::vector<float> inputs(32, 0.5f);
        for (int i = 0; i < 25; ++i)
            inputs[i] = mRobot.GetVisionData()[i] / 255.0f;
        emulation->SetInput(inputs.data());
        emulation->Compute();
        for (unsigned char n = 0; n < 8; ++n)
            spikes += emulation->GetBoard().GetSpikeCount(n);
    }
    EXPECT_EQ(0, mRobot.Disconnect());
    mBoard->Stop();

    const PnnState& board = mBoard->Session().GetNetwork().State();
    const PicNNWrapper& own = emulation->GetBoard();
    EXPECT_EQ(own.GetNeuronSigns(), board.pnnSigns);
    EXPECT_EQ(own.GetSpikes(), board.pnnSpikes);
    for (unsigned char n = 0; n < 8; ++n)
    {
        SCOPED_TRACE(static_cast<int>(n));
        EXPECT_EQ(own.GetConn(n), board.pnnConn[n]);
        EXPECT_EQ(own.GetConnS(n), board.pnnConnS[n]);
        EXPECT_EQ(own.GetMemPot(n), board.pnnMemPot[n]);
        EXPECT_EQ(own.GetSpikeCount(n), board.pnnSpikeCounter[n]);
    }
    EXPECT_GT(spikes, 0) << "a network that never fires would show little";
}

INSTANTIATE_TEST_SUITE_P(Links, TervixArenaTest, ::testing::Values(PTY, SOCKET), TransportName);
