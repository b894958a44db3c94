#ifndef MORAVEL_TESTS_SUPPORT_AIRBORNEBOARD_H
#define MORAVEL_TESTS_SUPPORT_AIRBORNEBOARD_H

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "arena/airshipsession.h"
#include "arena/flyersession.h"
#include "arena/lineserver.h"
#include "arena/ptyserver.h"
#include "arena/worldloader.h"
#include "comm/serialport.h"
#include "ga/genome.h"
#include "nn/picsigmoid/picsigmnnfactory.h"

// The shipped room of the flying robots, in short: 4 x 4 m of striped walls.
inline const char* AirborneRoom()
{
    return "size 4000 4000\nbox 0 0 4000 4000 white stripes 200 0.15 0.85\n"
           "cylinder 2900 1300 150 white stripes 100 0.85 0.15\nfloor 0.5\nstart 2000 2000 0\n";
}

// A genome of the given weight bytes, four genes each (least significant first).
inline std::unique_ptr<Genome> GenomeOfWeights(const std::vector<unsigned char>& weights)
{
    unsigned char* dna = new unsigned char[PicSigmNNFactory::GENOME_LENGTH];
    for (unsigned i = 0; i < PicSigmNNFactory::GENOME_LENGTH; ++i)
        dna[i] = (unsigned char)((weights[i / 4] >> (i % 4)) & 1);
    return std::make_unique<Genome>(PicSigmNNFactory::GENOME_LENGTH, dna, 0, 0);
}

// Neuron 0 (forward) driven hard by every camera value, so that the
// airship flies; neuron 1 (yaw) of mixed weights, so that it turns by what
// it sees. Weights: from neurons 0 and 1, sensors 0 ... 5, bias (bit 3 = minus).
const std::vector<unsigned char> FLYING_WEIGHTS = {0x0A, 0x01, 7, 7, 7, 7, 7, 7, 0x08,
                                                   0x03, 0x0D, 0x05, 0x0B, 0x02, 0x09, 0x04, 0x0E, 0x06};

// A flying robot's stand-in board (an AirshipSession or a FlyerSession) on a
// pseudo-terminal, served in a thread until Stop; only then may a test look
// inside the session. Reach() sets up a serial port for it.
template <class Session>
class AirborneBoard
{
public:
    template <class... Args>
    explicit AirborneBoard(Args... args)
    {
        std::string error;
        EXPECT_EQ(0, WorldLoader::Parse(AirborneRoom(), "room.world", mWorld, error)) << error;
        mWorld.BuildIndex();
        mSession.reset(new Session(mWorld, args...));
        EXPECT_EQ(0, mPty.Open(error)) << error;
        mThread = std::thread([this] {
            std::string error;
            ServeLines({&mPty}, {mSession.get()}, nullptr, mStop, error);
        });
    }
    ~AirborneBoard() { Stop(); }
    void Stop()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }
    void Reach(SerialPort& port) const { port.SetCommPort(mPty.GetSlavePath()); }
    const World& GetWorld() const { return mWorld; }
    Session& Inside() { return *mSession; }

private:
    World mWorld;
    std::unique_ptr<Session> mSession;
    PtyServer mPty;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

#endif
