#ifndef MORAVEL_TESTS_APP_TEST_EVOMODEL_FIXTURE_H
#define MORAVEL_TESTS_APP_TEST_EVOMODEL_FIXTURE_H

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/filefn.h>

#include "app/evomodel.h"
#include "app/menuids.h"
#include "app/modelsettings.h"
#include "app/register.h"
#include "exp/dummyexperiment.h"
#include "ga/population.h"
#include "nn/neuralnetwork.h"
#include "robot/dummy.h"
#include "support/capturestatus.h"
#include "support/tempdir.h"

// The window's part in a run: receives ID_EVOLUTION_STOPPED and, like the
// window, answers it with EvoModel::CleanUp.
class StopListener : public wxEvtHandler
{
public:
    StopListener()
    {
        Bind(wxEVT_MENU, &StopListener::OnStopped, this, ID_EVOLUTION_STOPPED);
    }

    // Handles the events queued so far (to this and any other handler).
    void HandleQueued()
    {
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->ProcessPendingEvents();
    }

    void OnStopped(wxCommandEvent&)
    {
        ++stopped;
        if (cleanUp && evoModel)
            evoModel->CleanUp();
    }

    EvoModel* evoModel = nullptr;
    bool cleanUp = true;
    int stopped = 0;
};

// The dummy robot, counting connections and disconnections.
class CountingRobot : public Dummy
{
public:
    signed char Connect() override
    {
        ++connects;
        return connectResult ? connectResult : Dummy::Connect();
    }
    signed char Disconnect() override
    {
        ++disconnects;
        return Dummy::Disconnect();
    }
    std::atomic<int> connects{0};
    std::atomic<int> disconnects{0};
    signed char connectResult = 0;
};

// The dummy experiment scoring the network's first output in every cycle,
// so that individuals differ. A hook runs in the worker whenever a network
// is installed for an epoch.
class ScoringExperiment : public DummyExperiment
{
public:
    signed char InitNeuralNetwork(NeuralNetwork* network) override
    {
        ++epochsStarted;
        if (onEpoch)
            onEpoch(epochsStarted);
        return DummyExperiment::InitNeuralNetwork(network);
    }
    float ComputeFitness() override
    {
        NeuralNetwork* network = GetNeuralNetwork();
        return network ? network->GetOutputValue(0) : 0.0f;
    }
    std::atomic<int> epochsStarted{0};
    std::function<void(int)> onEpoch;
};

// A driver on the dummy robot with the scoring experiment, writing into a
// temporary output directory, simulated (10 cycles of 2 epochs per
// individual) with a population of 6.
class EvoModelTest : public ::testing::Test
{
protected:
    EvoModelTest()
    {
        Register::RegisterAll();
        settings.reset(new ModelSettings(&listener, dir.Path()));
        robot = new CountingRobot;
        settings->SetRobot(robot);
        experiment = new ScoringExperiment;
        settings->SetExperiment(experiment);
        evo.reset(new EvoModel(settings.get()));
        listener.evoModel = evo.get();
        evo->SetEvoMode(SIMULATION);
        evo->SetLifetime(1);
        evo->SetCycleTime(100);
        evo->SetSeed(7);
        evo->NewPopulation(6);
        status.Clear();
    }

    ~EvoModelTest() override
    {
        evo.reset();
        settings.reset();
    }

    // Handles the events the worker posted to the window until `done`
    // holds or the time is up.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return done();
            listener.HandleQueued();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Starts a run and waits for its end notice (and the clean-up).
    void RunToEnd()
    {
        const int before = listener.stopped;
        ASSERT_EQ(0, evo->Start());
        ASSERT_TRUE(PumpUntil([&] { return listener.stopped > before; })) << status.Dump();
    }

    wxString Out(const wxString& name) const { return dir.File(name); }
    bool Exists(const wxString& name) const { return wxFileExists(Out(name)); }

    // The index of the first status line equal to `line`, -1 if none.
    int IndexOf(const wxString& line) const
    {
        const std::vector<wxString> lines = status.Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == line)
                return (int)i;
        return -1;
    }

    CaptureStatus status;
    TempDir dir;
    StopListener listener;
    std::unique_ptr<ModelSettings> settings;
    CountingRobot* robot = nullptr;
    ScoringExperiment* experiment = nullptr;
    std::unique_ptr<EvoModel> evo;
};

// The lines of a text file.
inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Occurrences of `part` in `text`.
inline int CountOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + part.size()))
        ++n;
    return n;
}

#endif
