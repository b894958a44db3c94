// Time of one control cycle (Compute) of each kind of network at the sizes
// of a typical robot controller, and whole evaluations per second on the
// XOR data set in simulation mode.
//
// Networks: the perceptron (8 inputs, 4 outputs), a sigmoid network of 8
// inputs, 6 hidden and 4 outputs, fully connected and recurrent, and spiking
// networks of the same size, fully connected and feed-forward, at the
// default 20 updates per cycle. Each spiking network is compared with the
// reference loop of spikingreference.h, which does the same work (every
// update of every neuron, the spike record, the output converters; no
// regulator on either side) over flat arrays: in alternating rounds from
// the same state, inputs and random sequence, both must give the same
// spikes and outputs, or the program says so and exits with status 1. The
// medians of the times and of the rounds' ratios are printed.
// The extension board's embedded networks are timed at their fixed sizes
// with random genomes: the spiking one with 32 inputs and 2 outputs, the
// sigmoid one with 6 inputs and 2 outputs.
//
// Usage: nn_bench [data directory] (default: the source tree's
// data/timeseries).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <wx/init.h>

#include "bench/spikingreference.h"
#include "exp/timeseriesexperiment.h"
#include "ga/genome.h"
#include "ga/ievaluationcontext.h"
#include "ga/individual.h"
#include "nn/inncontext.h"
#include "nn/neuralnetwork.h"
#include "nn/perceptron/perceptronfactory.h"
#include "nn/picsigmoid/picsigmnnfactory.h"
#include "nn/picspiking/picnnfactory.h"
#include "nn/sigmoid/sigmoidnnfactory.h"
#include "nn/spiking/spikingbase.h"
#include "nn/spiking/spikingnn.h"
#include "nn/spiking/spikingnnfactory.h"
#include "robot/dummy.h"
#include "utils/randomtools.h"
#include "utils/statusline.h"

#ifndef MORAVEL_DATA_DIR
#define MORAVEL_DATA_DIR "data/timeseries"
#endif

namespace
{

const unsigned char INPUTS = 8;
const unsigned char HIDDEN = 6;
const unsigned char OUTPUTS = 4;

class QuietStatus : public IStatusSink
{
public:
    void PostStatusLine(const wxString&) override {}
    void PostStatusLineErr(const wxString&, signed char) override {}
};

class FixedContext : public INNContext
{
public:
    FixedContext(unsigned char inputs, unsigned char outputs) : mInputs(inputs), mOutputs(outputs) {}
    unsigned char GetNumSensorNeurons() override { return mInputs; }
    unsigned char GetNumOutputNeurons() override { return mOutputs; }
    wxString GetOutputDirectory() override { return wxString(); }

private:
    unsigned char mInputs;
    unsigned char mOutputs;
};

class ExperimentContext : public INNContext
{
public:
    explicit ExperimentContext(Experiment* experiment) : mExperiment(experiment) {}
    unsigned char GetNumSensorNeurons() override { return mExperiment->GetNumSensorNeurons(); }
    unsigned char GetNumOutputNeurons() override { return mExperiment->GetNumOutputNeurons(); }
    wxString GetOutputDirectory() override { return wxString(); }

private:
    Experiment* mExperiment;
};

class SimulationContext : public IEvaluationContext
{
public:
    SimulationContext(NeuralNetworkFactory* factory, unsigned lifetime) : mFactory(factory), mLifetime(lifetime) {}
    unsigned int GetLifetime() override { return mLifetime; }
    unsigned int GetCycleTime() override { return 1000; }
    unsigned short GetNumEpochs() override { return 1; }
    EvoMode GetEvoMode() override { return SIMULATION; }
    NeuralNetworkFactory* GetNNFactory() override { return mFactory; }
    bool ContinueRun() override { return true; }
    void NotifyView() override {}

private:
    NeuralNetworkFactory* mFactory;
    unsigned mLifetime;
};

// Whether every neuron's spike record of the first `cycles` cycles is the
// same in the network and the reference.
bool SameSpikes(SpikingNN& net, const SpikingReference& reference, unsigned short cycles)
{
    const unsigned short updates = SpikingNN::GetUpdatesPerCycle();
    for (unsigned i = 0; i < net.GetSize(); ++i)
        for (unsigned short c = 0; c < cycles; ++c)
            for (unsigned short u = 0; u < updates; ++u)
                if (net.GetSpikingNeuron(i)->GetActivity(c, u) != reference.GetActivity(i, c, u))
                    return false;
    return true;
}

double Seconds(std::function<void()> work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `cycles` control cycles over a changing input; returns microseconds
// per cycle (the best of three rounds).
double MicrosPerCycle(NeuralNetwork& net, unsigned cycles, unsigned inputs = INPUTS)
{
    std::vector<float> input(inputs);
    net.AllocActivityStorage((unsigned short)cycles);
    double best = 1e9;
    for (int round = 0; round < 3; ++round)
    {
        const double s = Seconds([&]() {
            for (unsigned c = 0; c < cycles; ++c)
            {
                for (unsigned i = 0; i < inputs; ++i)
                    input[i] = (float)((c + i) % 7) / 6.0f;
                net.SetCurrentCycle((unsigned short)c);
                net.SetInput(input.data());
                net.Compute();
            }
        });
        best = std::min(best, s * 1e6 / cycles);
    }
    return best;
}

std::unique_ptr<NeuralNetwork> Build(NeuralNetworkFactory& factory, unsigned seed)
{
    RandomTools::Init(seed);
    Genome genome(factory.GetGenomeLength(), 0, 0);
    return std::unique_ptr<NeuralNetwork>(factory.Create(&genome));
}

// Inputs of cycle c: a pattern that changes every cycle.
void CycleInput(unsigned c, std::vector<float>& input)
{
    for (unsigned i = 0; i < input.size(); ++i)
        input[i] = (float)((c + i) % 7) / 6.0f;
}

// The spiking network against the reference loop: alternating rounds of
// `cycles` control cycles each, both from the same state, inputs and random
// sequence, so every round must give both the same spikes and outputs. The
// figures are the medians of the rounds.
struct SpikingComparison
{
    double networkMicros = 0.0;
    double referenceMicros = 0.0;
    double ratio = 0.0; // the median of the rounds' ratios
    unsigned long spikes = 0;
    bool same = false;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

SpikingComparison CompareWithReference(SpikingNN& net, unsigned cycles, int rounds)
{
    SpikingComparison result;
    net.AllocActivityStorage((unsigned short)cycles);
    SpikingReference reference(net);
    if (!reference.IsValid())
        return result;
    std::vector<float> input(INPUTS);
    std::vector<float> netOutputs(cycles * net.GetNumOutput()), refOutputs(netOutputs.size());
    std::vector<double> netTimes, refTimes;
    result.same = true;
    for (int round = 0; round < rounds; ++round)
    {
        RandomTools::Init(1000 + round);
        netTimes.push_back(Seconds([&]() {
            for (unsigned c = 0; c < cycles; ++c)
            {
                CycleInput(c, input);
                net.SetCurrentCycle((unsigned short)c);
                net.SetInput(input.data());
                net.Compute();
                for (unsigned k = 0; k < net.GetNumOutput(); ++k)
                    netOutputs[c * net.GetNumOutput() + k] = net.GetOutputValue(k);
            }
        }) * 1e6 / cycles);
        RandomTools::Init(1000 + round);
        refTimes.push_back(Seconds([&]() {
            for (unsigned c = 0; c < cycles; ++c)
            {
                CycleInput(c, input);
                reference.SetInput(input.data());
                reference.Compute((unsigned short)c);
                for (unsigned k = 0; k < reference.GetNumOutput(); ++k)
                    refOutputs[c * reference.GetNumOutput() + k] = reference.GetOutput(k);
            }
        }) * 1e6 / cycles);
        result.same = result.same && netOutputs == refOutputs && SameSpikes(net, reference, (unsigned short)cycles);
    }
    result.networkMicros = Median(netTimes);
    result.referenceMicros = Median(refTimes);
    // Each round's ratio compares two neighbouring runs, so a change of
    // the machine's load between rounds cancels out.
    std::vector<double> ratios;
    for (size_t i = 0; i < netTimes.size(); ++i)
        ratios.push_back(netTimes[i] / refTimes[i]);
    result.ratio = Median(ratios);
    result.spikes = reference.CountSpikes();
    return result;
}

// Evaluations per second of random individuals on the data set.
double EvaluationsPerSecond(NeuralNetworkFactory& factory, TimeSeriesExperiment& experiment, unsigned count)
{
    SimulationContext context(&factory, experiment.GetSetLength());
    RandomTools::Init(3);
    std::vector<std::unique_ptr<Individual>> individuals;
    for (unsigned i = 0; i < count; ++i)
        individuals.emplace_back(new Individual(new Genome(factory.GetGenomeLength(), 0, (short)i)));
    const double s = Seconds([&]() {
        for (auto& individual : individuals)
            individual->Evaluate(&context, &experiment, nullptr, nullptr);
    });
    return count / s;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    QuietStatus quiet;
    SetStatusSink(&quiet);
    const wxString dataDir = argc > 1 ? wxString(argv[1]) : wxString(MORAVEL_DATA_DIR);
    const unsigned cycles = 2000;

    std::printf("Compute() per control cycle, %u inputs, %u outputs (best of 3 x %u cycles):\n", INPUTS, OUTPUTS,
                cycles);
    FixedContext context(INPUTS, OUTPUTS);

    PerceptronFactory perceptronFactory(&context);
    auto perceptron = Build(perceptronFactory, 1);
    std::printf("  perceptron                                   %9.3f us\n", MicrosPerCycle(*perceptron, cycles));

    SigmoidNNFactory sigmoidFactory(&context);
    sigmoidFactory.SetNumInternal(HIDDEN);
    sigmoidFactory.SetFullyConnected(true);
    sigmoidFactory.SetRecurrent(true);
    auto sigmoid = Build(sigmoidFactory, 1);
    if (sigmoid)
        std::printf("  sigmoid, %u hidden, fully recurrent            %9.3f us\n", HIDDEN,
                    MicrosPerCycle(*sigmoid, cycles));

    SpikingNN::SetUpdatesPerCycle(20);
    const int rounds = 15;
    std::printf("Spiking Compute() against the reference loop, %u updates per cycle, median of %d alternating rounds "
                "of %u cycles, same spikes and outputs in every round:\n",
                SpikingNN::GetUpdatesPerCycle(), rounds, cycles);
    const struct
    {
        const char* name;
        SpikingNNTopologyType topology;
    } spikingCases[] = {{"fully connected", SPTOPO_FULLY_CONNECTED}, {"feed-forward", SPTOPO_FEEDFORWARD}};
    for (const auto& c : spikingCases)
    {
        SpikingNNFactory spikingFactory(&context);
        spikingFactory.SetInternalSize(HIDDEN);
        spikingFactory.SetTopologyType(c.topology);
        auto spikingNet = Build(spikingFactory, 1);
        SpikingNN* spiking = dynamic_cast<SpikingNN*>(spikingNet.get());
        unsigned synapses = 0;
        for (unsigned i = 0; i < spiking->GetSize(); ++i)
            synapses += (unsigned)spiking->GetNeuron((unsigned char)i)->GetIncoming().size();
        const SpikingComparison run = CompareWithReference(*spiking, cycles, rounds);
        if (!run.same)
        {
            std::printf("  %s: the spiking network and the reference loop DIFFER\n", c.name);
            return 1;
        }
        std::printf("  %-16s %u hidden (%u neurons, %3u synapses): network %7.3f us, reference %7.3f us, "
                    "ratio %.2f (%lu spikes a round)\n",
                    c.name, HIDDEN, spiking->GetSize(), synapses, run.networkMicros, run.referenceMicros,
                    run.ratio, run.spikes);
    }

    // The extension board's network has its own fixed size.
    FixedContext picContext(PicNNFactory::NUM_INPUTS, 2);
    PicNNFactory picFactory(&picContext);
    auto pic = Build(picFactory, 1);
    if (pic)
        std::printf("  embedded spiking (board), 32 inputs, 2 outputs %7.3f us  (8 neurons, 8 updates)\n",
                    MicrosPerCycle(*pic, cycles, PicNNFactory::NUM_INPUTS));
    FixedContext picSigmContext(PicSigmNNFactory::NUM_INPUTS, 2);
    PicSigmNNFactory picSigmFactory(&picSigmContext);
    auto picSigm = Build(picSigmFactory, 1);
    if (picSigm)
        std::printf("  embedded sigmoid (board), 6 inputs, 2 outputs %8.3f us  (2 neurons, 1 update)\n",
                    MicrosPerCycle(*picSigm, cycles, PicSigmNNFactory::NUM_INPUTS));

    Dummy robot;
    TimeSeriesExperiment experiment;
    experiment.SetRobot(&robot);
    if (experiment.LoadFromDisk(dataDir + "/xor.dat", true) != 0 || experiment.InitRobot() != 0)
    {
        std::printf("No XOR data set in %s: no evaluation figures.\n", (const char*)dataDir.utf8_str());
        return 0;
    }
    ExperimentContext xorContext(&experiment);
    std::printf("Whole evaluations per second, SIMULATION mode, xor.dat (%u cycles each):\n",
                (unsigned)experiment.GetSetLength());
    PerceptronFactory xorPerceptron(&xorContext);
    std::printf("  perceptron                                   %9.0f\n",
                EvaluationsPerSecond(xorPerceptron, experiment, 20000));
    SigmoidNNFactory xorSigmoid(&xorContext);
    xorSigmoid.SetNumInternal(2);
    xorSigmoid.SetFullyConnected(false);
    xorSigmoid.SetRecurrent(false);
    std::printf("  sigmoid, 2 hidden, feed-forward               %9.0f\n",
                EvaluationsPerSecond(xorSigmoid, experiment, 20000));
    SpikingNNFactory xorSpiking(&xorContext);
    xorSpiking.SetInternalSize(4);
    xorSpiking.SetTopologyType(SPTOPO_FEEDFORWARD);
    std::printf("  spiking, 4 hidden, feed-forward               %9.0f\n",
                EvaluationsPerSecond(xorSpiking, experiment, 5000));
    return 0;
}
