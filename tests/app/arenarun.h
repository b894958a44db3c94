#ifndef MORAVEL_TESTS_APP_ARENARUN_H
#define MORAVEL_TESTS_APP_ARENARUN_H

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/string.h>

#include "support/arenaprocess.h"
#include "support/batchhelpers.h"
#include "support/tempdir.h"

// What the evolution tests against the moravel-arena program share: the
// program in a child process (support/arenaprocess.h), and readers of the
// run's log files.

// The numbers of a line of blank- or tab-separated values; empty when any
// field is not a number.
inline std::vector<double> Numbers(const std::string& line)
{
    std::vector<double> values;
    std::istringstream in(line);
    std::string field;
    while (in >> field)
    {
        char* end = nullptr;
        const double v = std::strtod(field.c_str(), &end);
        if (end == field.c_str() || *end != '\0')
            return std::vector<double>();
        values.push_back(v);
    }
    return values;
}

// The records of a log file: the lines that hold only numbers.
inline std::vector<std::vector<double>> Records(const wxString& path)
{
    std::vector<std::vector<double>> records;
    for (const std::string& line : batchtest::SplitLines(TempDir::Read(path)))
    {
        std::vector<double> values = Numbers(line);
        if (!values.empty())
            records.push_back(values);
    }
    return records;
}

// (generation, average, maximum) of each run-log line.
struct GenerationResult
{
    int generation;
    double average;
    double best;
};

inline std::vector<GenerationResult> RunLog(const wxString& path)
{
    std::vector<GenerationResult> rows;
    for (const std::string& line : batchtest::SplitLines(TempDir::Read(path)))
    {
        int g;
        double avg, max;
        if (std::sscanf(line.c_str(), "%d\t%lf\t%lf\t", &g, &avg, &max) == 3)
            rows.push_back(GenerationResult{g, avg, max});
    }
    return rows;
}

// The score of one cycle of "Infrared Braitenberg", from the measured wheel speeds.
inline double ObstacleAvoidanceCycleFitness(double speedLeft, double speedRight, double motorScale)
{
    const double vl = speedLeft / motorScale, vr = speedRight / motorScale;
    return 0.1 * (std::fabs(vl) + std::fabs(vr)) / 2 + 0.5 * (1 - std::fabs(vl - vr) / 2) +
           0.4 * (std::max(vl, 0.0) + std::max(vr, 0.0)) / 2;
}

// Every epoch's fitness recomputed from the wheel speeds of the robot log
// (one record per preparation cycle, then one per network cycle), with
// `score` the experiment's fitness of a cycle, and compared with the
// generation logs of `generations` generations of `size` individuals. The
// recomputed fitness of every epoch goes to `epochFitness` when given.
template <class Score>
void ExpectEpochFitnessFromTheSpeeds(const std::vector<std::vector<double>>& speeds,
                                     const std::vector<std::vector<std::vector<double>>>& logs, unsigned size,
                                     unsigned epochs, size_t preparation, size_t cycles, Score score,
                                     std::vector<double>* epochFitness = nullptr)
{
    ASSERT_EQ(logs.size() * size * epochs * (preparation + cycles), speeds.size());
    size_t r = 0;
    for (size_t g = 0; g < logs.size(); ++g)
        for (unsigned k = 0; k < size; ++k)
            for (unsigned e = 0; e < epochs; ++e)
            {
                r += preparation;
                double sum = 0;
                for (size_t j = 0; j < cycles; ++j, ++r)
                {
                    ASSERT_EQ(2u, speeds[r].size());
                    sum += score(speeds[r][0], speeds[r][1]);
                }
                EXPECT_EQ(cycles, logs[g][k][1 + e]) << g << " " << k << " " << e;
                EXPECT_NEAR(sum / cycles, logs[g][k][1 + epochs + e], 0.0006) << g << " " << k << " " << e;
                if (epochFitness)
                    epochFitness->push_back(sum / cycles);
            }
}

#endif
