// One individual's epoch of obstacle avoidance through the real serial port,
// against a firmware whose wheels turn at the speeds it was last given: the
// ten reflex cycles, then network control scored from the measured speeds.
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/serialport.h"
#include "exp/kheperaexperiment.h"
#include "expnetwork.h"
#include "robot/khepera.h"
#include "support/capturestatus.h"
#include "support/scriptedfirmware.h"

namespace
{
// A Khepera in an empty arena: nothing in sight, wheels at the commanded speeds.
class WheelFirmware
{
public:
    std::string Answer(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        switch (line.empty() ? ' ' : line[0])
        {
        case 'A':
            return "a\r\n";
        case 'D':
            std::sscanf(line.c_str(), "D,%d,%d", &mLeft, &mRight);
            return "d\r\n";
        case 'E':
            return "e," + std::to_string(mLeft) + "," + std::to_string(mRight) + "\r\n";
        case 'N':
            return "n,0,0,0,0,0,0,0,0\r\n";
        default:
            return "z,Protocol error\r\n";
        }
    }

private:
    std::mutex mMutex;
    int mLeft = 0, mRight = 0;
};
} // namespace

TEST(KheperaExperimentPty, AnEpochStartsWithTenReflexCyclesAndScoresTheMeasuredWheelSpeeds)
{
    CaptureStatus status;
    WheelFirmware wheels;
    ScriptedFirmware firmware;
    ASSERT_TRUE(firmware.IsOk());
    firmware.Otherwise([&wheels](const std::string& line) { return wheels.Answer(line); });
    firmware.Start();

    SerialPort port;
    port.SetCommPort(firmware.DevicePath());
    SerialTimeouts fast;
    fast.readIntervalMs = 3;
    fast.readTotalMs = 3;
    port.SetTimeouts(fast);
    Khepera robot;
    robot.SetCommLink(&port);
    robot.Initialize();
    KheperaExperiment experiment;
    experiment.SetRobot(&robot);
    ASSERT_EQ(0, robot.AttemptConnect()) << status.Dump();
    ASSERT_EQ(0, experiment.InitRobot());

    std::unique_ptr<Perceptron> network(MakeTestPerceptron());
    experiment.SetNeuralNetwork(network.get());
    firmware.ClearReceived();
    unsigned short step = 0;
    while (experiment.InitEpoch(step) != 0)
        ++step;
    EXPECT_EQ(10, step);

    std::vector<float> fitness;
    for (int cycle = 0; cycle < 4; ++cycle)
    {
        ASSERT_EQ(0, experiment.ProcessNNOutput());
        ASSERT_EQ(0, experiment.ReadSensors());
        ASSERT_EQ(0, experiment.SetNNInput());
        network->Compute();
        fitness.push_back(experiment.ComputeFitness());
    }
    experiment.SetNeuralNetwork(nullptr);
    EXPECT_EQ(0, robot.Disconnect());
    firmware.Stop();

    const std::vector<std::string> lines = firmware.Received();
    ASSERT_GE(lines.size(), 20u + 4 * 3);
    int left, right;
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ("N\n", lines[2 * i]);
        // The reflex with nothing in sight: slowly forward.
        ASSERT_EQ(2, std::sscanf(lines[2 * i + 1].c_str(), "D,%d,%d", &left, &right)) << lines[2 * i + 1];
        EXPECT_GE(left, 2);
        EXPECT_LE(left, 10);
        EXPECT_GE(right, 0);
        EXPECT_LE(right, 9);
    }
    // Network control: the first command comes from outputs not yet computed
    // (all 0), the later ones from the test network on zero inputs.
    const std::vector<std::string> control(lines.begin() + 20, lines.begin() + 32);
    EXPECT_EQ((std::vector<std::string>{"D,0,0\n", "E\n", "N\n", "D,15,-9\n", "E\n", "N\n", "D,15,-9\n", "E\n", "N\n",
                                        "D,15,-9\n", "E\n", "N\n"}),
              control);
    // Standing still scores 0.5; wheels at 15 and -9 of 20 score
    // 0.1 * 0.6 + 0.5 * 0.4 + 0.4 * 0.375 = 0.41.
    ASSERT_EQ(4u, fitness.size());
    EXPECT_NEAR(0.5f, fitness[0], 1e-6f);
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(0.41f, fitness[i], 1e-6f) << i;
}
