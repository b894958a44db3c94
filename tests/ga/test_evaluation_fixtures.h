#ifndef MORAVEL_TESTS_GA_TEST_EVALUATION_FIXTURES_H
#define MORAVEL_TESTS_GA_TEST_EVALUATION_FIXTURES_H

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "exp/dummyexperiment.h"
#include "exp/iembeddednnexperiment.h"
#include "ga/genome.h"
#include "ga/ievaluationcontext.h"
#include "genomehelpers.h"
#include "nn/neuralnetworkfactory.h"
#include "utils/filewriter.h"
#include "nn/perceptron/perceptron.h"
#include "robot/dummy.h"
#include "utils/xml/xmlelement.h"

// The driver side of an evaluation: fixed settings, a stop switch and a
// count of repaint requests.
class TestContext : public IEvaluationContext
{
public:
    unsigned int GetLifetime() override { return lifetime; }
    unsigned int GetCycleTime() override { return cycleTime; }
    unsigned short GetNumEpochs() override { return epochs; }
    EvoMode GetEvoMode() override { return mode; }
    NeuralNetworkFactory* GetNNFactory() override { return factory; }
    bool ContinueRun() override { return proceed; }
    void NotifyView() override { ++notifications; }

    unsigned int lifetime = 1;
    unsigned int cycleTime = 100;
    unsigned short epochs = 1;
    EvoMode mode = SIMULATION;
    NeuralNetworkFactory* factory = nullptr;
    std::atomic<bool> proceed{true};
    std::atomic<int> notifications{0};
};

// A real perceptron (8 inputs, 4 outputs, no weights) that carries the
// 16-bit tag of the genome it was built from and records two of its calls.
class TaggedNetwork : public Perceptron
{
public:
    TaggedNetwork(unsigned tag, std::vector<std::string>* log) : Perceptron(8, 4), mTag(tag), mLog(log) {}
    void AllocActivityStorage(unsigned short numCycles) override
    {
        if (mLog)
            mLog->push_back("alloc " + std::to_string(numCycles));
    }
    void Compute() override
    {
        if (mLog)
            mLog->push_back("compute");
        Perceptron::Compute();
    }
    // The activity file names the network.
    using Perceptron::SaveActivity;
    void SaveActivity(FileWriter* file) override { file->Write("tag " + std::to_string(mTag) + "\n"); }
    unsigned Tag() const { return mTag; }

private:
    unsigned mTag;
    std::vector<std::string>* mLog;
};

// Builds tagged networks from 16-bit genomes (see TaggedGenome) and nothing
// from genomes of any other length.
class TaggedFactory : public NeuralNetworkFactory
{
public:
    TaggedFactory() : NeuralNetworkFactory(nullptr) {}
    NeuralNetwork* Create(Genome* genome) override
    {
        if (!genome || genome->GetLength() != 16)
            return nullptr;
        ++created;
        return new TaggedNetwork(TagOf(*genome), log);
    }
    unsigned short GetGenomeLength() override { return 16; }
    unsigned short ConfigGenomeEncoding() override { return 16; }
    void ConfigNeuralNetwork() override {}
    NeuralNetworkType GetType() override { return NN_PERCEPTRON; }
    void Load(XMLElement*, XMLLoader*) override {}
    XMLElement* SaveSelf() override { return new XMLElement(GetXMLName()); }
    wxString GetXMLName() override { return "nn-tagged"; }

    std::vector<std::string>* log = nullptr;
    int created = 0;
};

// The dummy robot, counting disconnections; its batteries can be reported
// empty a number of times.
class CountingDummy : public Dummy
{
public:
    signed char Disconnect() override
    {
        ++disconnects;
        return Dummy::Disconnect();
    }
    bool BatteriesOK() override
    {
        if (emptyBatteryChecks > 0)
        {
            --emptyBatteryChecks;
            return false;
        }
        return true;
    }
    int disconnects = 0;
    int emptyBatteryChecks = 0;
};

// The dummy experiment on the dummy robot, recording the calls the
// evaluation makes. Every cycle earns `fitnessPerCycle`, or, when that is
// negative, the network's tag / 100. It can kill the individual after a
// number of cycles and run hooks in the first cycle of an epoch.
class RecordingExperiment : public DummyExperiment
{
public:
    typedef std::chrono::steady_clock Clock;

    RecordingExperiment()
    {
        SetRobot(&robot);
        InitRobot();
    }
    ~RecordingExperiment() override { SetRobot(nullptr); }

    signed char InitEpoch(unsigned short step) override
    {
        Record("InitEpoch " + std::to_string(step));
        return step + 1 < prepSteps ? 1 : 0;
    }
    signed char InitNeuralNetwork(NeuralNetwork* network) override
    {
        Record("InitNN");
        cycleInEpoch = 0;
        liveStarts.push_back(Clock::now());
        if (TaggedNetwork* tagged = dynamic_cast<TaggedNetwork*>(network))
            tags.push_back(tagged->Tag());
        if (onInitNN)
            onInitNN(*this);
        return initNNCode;
    }
    signed char ProcessNNOutput() override
    {
        cycleStarts.push_back(Clock::now());
        NeuralNetwork* network = GetNeuralNetwork();
        Record("Process " + std::to_string(network ? network->GetCurrentCycle() : -1));
        const signed char code = DummyExperiment::ProcessNNOutput();
        return processCode ? processCode : code;
    }
    signed char ReadSensors() override
    {
        Record("Read");
        const signed char code = DummyExperiment::ReadSensors();
        return readCode ? readCode : code;
    }
    signed char SetNNInput() override
    {
        Record("Input");
        const signed char code = DummyExperiment::SetNNInput();
        return inputCode ? inputCode : code;
    }
    float ComputeFitness() override
    {
        Record("Fitness");
        ++cycleInEpoch;
        if (cycleInEpoch == 1 && onFirstCycle)
            onFirstCycle(*this);
        if (fitnessPerCycle >= 0.0f)
            return fitnessPerCycle;
        TaggedNetwork* tagged = dynamic_cast<TaggedNetwork*>(GetNeuralNetwork());
        return tagged ? tagged->Tag() / 100.0f : 0.0f;
    }
    bool KillIndividual() override
    {
        Record("Kill?");
        return killAfter > 0 && cycleInEpoch >= killAfter;
    }

    void Record(const std::string& what)
    {
        if (recordCalls)
            log.push_back(what);
    }

    CountingDummy robot;
    bool recordCalls = true;
    std::vector<std::string> log;
    unsigned short prepSteps = 1;
    int killAfter = 0;
    float fitnessPerCycle = 1.0f;
    signed char initNNCode = 0;
    signed char processCode = 0;
    signed char readCode = 0;
    signed char inputCode = 0;
    int cycleInEpoch = 0;
    std::vector<unsigned> tags;
    std::vector<Clock::time_point> liveStarts;
    std::vector<Clock::time_point> cycleStarts;
    std::function<void(RecordingExperiment&)> onInitNN;
    std::function<void(RecordingExperiment&)> onFirstCycle;
};

// An experiment whose network runs "on the board": the board's answers are
// scripted (0 once the scripts are used up).
class EmbeddedExperiment : public RecordingExperiment, public IEmbeddedNNExperiment
{
public:
    signed char SetEmbeddedGenome() override
    {
        ++genomeUploads;
        return Next(genomeResults);
    }
    signed char StartEmbeddedEpoch(unsigned short numCycles, unsigned short cycleTime) override
    {
        startCalls.push_back(std::to_string(numCycles) + "/" + std::to_string(cycleTime));
        return Next(startResults);
    }
    float GetEmbeddedFitness() override { return embeddedFitness; }
    unsigned short GetActualEmbeddedNumCycles() override { return actualCycles; }

    std::deque<signed char> genomeResults;
    std::deque<signed char> startResults;
    int genomeUploads = 0;
    std::vector<std::string> startCalls;
    float embeddedFitness = 5.0f;
    unsigned short actualCycles = 9;

private:
    static signed char Next(std::deque<signed char>& script)
    {
        if (script.empty())
            return 0;
        const signed char result = script.front();
        script.pop_front();
        return result;
    }
};

#endif
