#ifndef MORAVEL_TESTS_EXP_EXPERIMENTCYCLE_H
#define MORAVEL_TESTS_EXP_EXPERIMENTCYCLE_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "exp/experiment.h"
#include "expnetwork.h"
#include "standinkhepera.h"
#include "support/tempdir.h"
#include "utils/logger.h"

// Steps of a control cycle that the experiment tests share.

// The one wheel command that ProcessNNOutput sends to `robot` for a network
// of `inputs` inputs whose outputs are `outputs`; (0, 0) and a test failure
// when it sends none or several.
inline std::pair<int, int> WheelCommandFor(Experiment& experiment, StandInKhepera& robot, unsigned char inputs,
                                           const std::vector<float>& outputs)
{
    FixedOutputNetwork network(inputs, outputs);
    experiment.SetNeuralNetwork(&network);
    robot.StandIn().motors.clear();
    EXPECT_EQ(0, experiment.ProcessNNOutput());
    experiment.SetNeuralNetwork(nullptr);
    if (robot.StandIn().motors.size() != 1)
    {
        ADD_FAILURE() << robot.StandIn().motors.size() << " wheel commands";
        return std::make_pair(0, 0);
    }
    return robot.StandIn().motors[0];
}

// The text of the experiment's log when `cycle` runs with a logger observing
// and the logger is notified once afterwards.
inline std::string LogOfOneCycle(Experiment& experiment, const std::function<void()>& cycle)
{
    TempDir dir;
    const wxString path = dir.File("experiment.log");
    {
        Logger logger(path, &experiment);
        experiment.AddObserver(&logger);
        cycle();
        experiment.NotifyObservers();
        experiment.DeleteObserver(&logger);
    }
    return TempDir::Read(path);
}

#endif
