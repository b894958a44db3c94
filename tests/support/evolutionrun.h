#ifndef MORAVEL_TESTS_EVOLUTIONRUN_H
#define MORAVEL_TESTS_EVOLUTIONRUN_H

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/event.h>

#include "app/evomodel.h"
#include "app/menuids.h"
#include "support/capturestatus.h"
#include "utils/randomtools.h"

// Receives the driver's end-of-job notice in place of the window: give it to
// the ModelSettings as their controller.
class EvolutionEndListener : public wxEvtHandler
{
public:
    EvolutionEndListener() { Bind(wxEVT_MENU, [this](wxCommandEvent&) { mStopped = true; }, ID_EVOLUTION_STOPPED); }
    bool mStopped = false;
};

// What choosing a time-series data file of `items` items sets (one epoch,
// one 1000 ms cycle per item, in simulation mode), then `generations`
// generations of a random population of `population` drawn from `seed`.
inline void PrepareTimeSeriesRun(EvoModel& evo, unsigned short items, unsigned short generations,
                                 unsigned short population, unsigned seed)
{
    evo.SetEvoMode(SIMULATION);
    evo.SetCycleTime(1000);
    evo.SetLifetime(items);
    evo.SetNumEpochs(1);
    evo.SetNumGenerations(generations);
    evo.SetSeed(seed);
    RandomTools::Init(seed);
    evo.NewPopulation(population);
}

// Starts the configured run, waits (at most four minutes) for its end notice,
// cleans up and returns the best fitness of every generation from the status
// lines. A fatal error, or a line starting with `errorPrefix`, fails the test.
inline std::vector<float> RunEvolutionToEnd(EvoModel& evo, EvolutionEndListener& listener,
                                            const CaptureStatus& status, const wxString& errorPrefix)
{
    std::vector<float> best;
    if (evo.Start() != 0)
    {
        ADD_FAILURE() << "the run did not start";
        return best;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (!listener.mStopped && std::chrono::steady_clock::now() < end)
    {
        // Handles the events queued so far, the end notice among them.
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(listener.mStopped) << "the run did not end in time";
    evo.CleanUp();

    for (const wxString& line : status.Lines())
    {
        float average = 0.0f, max = 0.0f;
        if (std::sscanf(line.utf8_str(), "Average fitness: %f, max fitness: %f.", &average, &max) == 2)
            best.push_back(max);
        if (line.StartsWith("Fatal error") || line.StartsWith(errorPrefix))
            ADD_FAILURE() << line.utf8_str();
    }
    return best;
}

#endif
