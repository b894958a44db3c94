// Time of one control cycle (Compute) of each kind of network at the sizes
// of a typical robot controller, and whole evaluations per second on the
// XOR data set in simulation mode.
//
// Networks: the perceptron (8 inputs, 4 outputs), a sigmoid network of 8
// inputs, 6 hidden and 4 outputs, fully connected and recurrent, and a
// spiking network of the same size, fully connected, at the default 20
// updates per cycle. The spiking network is compared with a tight
// hand-written loop that does the same work over the same synapses: per
// update, every neuron sums the kernel of each incoming synapse over the
// spikes in its pre-neuron's window, draws its refractory kernel and
// compares with its threshold; the receptors draw their spikes. The ratio
// of the two is printed. The extension board's embedded networks are timed
// at their fixed sizes with random genomes: the spiking one with 32 inputs
// and 2 outputs, the sigmoid one with 6 inputs and 2 outputs.
//
// Usage: nn_bench [data directory] (default: the source tree's
// data/timeseries).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <wx/init.h>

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
#include "nn/spiking/spikingsynapse.h"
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

// The reference: the spiking network's per-update work written as one
// tight loop over flat arrays of the same synapses, kernels, signs and
// strengths, with the same random draws.
class ReferenceLoop
{
public:
    explicit ReferenceLoop(SpikingNN& net) : mUpdates(SpikingNN::GetUpdatesPerCycle())
    {
        const unsigned size = net.GetSize();
        mNumInternal = net.GetNumInternal() + net.GetNumAC(); // internal and output neurons
        mFirstInput = net.GetInputNeuronIndex(0);
        mNumInput = net.GetNumInput();
        mWindow.assign(size * W, 0);
        mTimeFromSpike.assign(size, 255);
        mThreshold.resize(size);
        mTimeC.resize(size);
        mSign.resize(size);
        mFirstSynapse.push_back(0);
        for (unsigned i = 0; i < size; ++i)
        {
            SpikingBase* neuron = net.GetSpikingNeuron(i);
            mThreshold[i] = neuron->GetThreshold();
            mTimeC[i] = neuron->GetMembraneTimeC();
            mSign[i] = neuron->GetSign();
        }
        std::vector<Neuron*> slots(size);
        for (unsigned i = 0; i < size; ++i)
            slots[i] = net.GetNeuron((unsigned char)i);
        for (unsigned i = 0; i < mNumInternal; ++i)
        {
            for (Synapse* s : net.GetNeuron((unsigned char)i)->GetIncoming())
            {
                SpikingSynapse* synapse = dynamic_cast<SpikingSynapse*>(s);
                if (!synapse)
                    continue;
                synapse->InitKernel();
                unsigned pre = 0;
                while (slots[pre] != synapse->GetPreNeuron())
                    ++pre;
                mPre.push_back(pre);
                mStrength.push_back(synapse->GetStrength());
                for (unsigned k = 0; k < W; ++k)
                    mKernel.push_back(synapse->GetKernel()[k]);
            }
            mFirstSynapse.push_back((unsigned)mPre.size());
        }
        mInput.assign(mNumInput, 0.5f);
        mSpikes.assign(size, 0);
    }

    void SetInput(const float* input)
    {
        mInput[0] = SpikingNN::GetBiasActivity();
        for (unsigned k = 1; k < mNumInput; ++k)
            mInput[k] = input[k - 1];
    }

    void Compute()
    {
        for (unsigned u = 0; u < mUpdates; ++u)
        {
            for (unsigned i = 0; i < mNumInternal; ++i)
            {
                float external = 0.0f;
                for (unsigned s = mFirstSynapse[i]; s < mFirstSynapse[i + 1]; ++s)
                {
                    const unsigned char* window = &mWindow[mPre[s] * W];
                    const float* kernel = &mKernel[s * W];
                    // Slot k holds the spike of age (index - k) mod W: the
                    // slots up to the index, then those after it.
                    float sum = 0.0f;
                    for (unsigned k = 0; k <= mIndex; ++k)
                        if (window[k])
                            sum += kernel[mIndex - k];
                    for (unsigned k = mIndex + 1; k < W; ++k)
                        if (window[k])
                            sum += kernel[W + mIndex - k];
                    external += (float)mSign[mPre[s]] * (sum * mStrength[s]);
                }
                Step(i, external + Refractory(i));
            }
            for (unsigned k = 0; k < mNumInput; ++k)
            {
                const unsigned i = mFirstInput + k;
                Step(i, (RandomTools::Flip(mInput[k]) ? 1.0f : 0.0f) + Refractory(i));
            }
            if (++mIndex == W)
                mIndex = 0;
        }
    }

    unsigned long Spikes() const
    {
        unsigned long n = 0;
        for (unsigned long s : mSpikes)
            n += s;
        return n;
    }

private:
    static const unsigned W = SpikingNN::SpikeWindowLen;

    float Refractory(unsigned i)
    {
        if (mTimeFromSpike[i] == 0)
            return -999.0f;
        return (float)(-RandomTools::RandUnityDouble() * std::exp(-(double)mTimeFromSpike[i] / (double)mTimeC[i]));
    }

    void Step(unsigned i, float potential)
    {
        const bool spike = potential > mThreshold[i];
        mWindow[i * W + mIndex] = spike;
        mTimeFromSpike[i] = spike ? 0 : (unsigned short)(mTimeFromSpike[i] + 1);
        mSpikes[i] += spike;
    }

    unsigned mUpdates;
    unsigned mNumInternal = 0;
    unsigned mFirstInput = 0;
    unsigned mNumInput = 0;
    unsigned mIndex = 0;
    std::vector<unsigned char> mWindow;
    std::vector<unsigned short> mTimeFromSpike;
    std::vector<float> mThreshold, mTimeC;
    std::vector<signed char> mSign;
    std::vector<unsigned> mFirstSynapse, mPre;
    std::vector<float> mStrength, mKernel, mInput;
    std::vector<unsigned long> mSpikes;
};

double ReferenceMicrosPerCycle(SpikingNN& net, unsigned cycles, unsigned long& spikes)
{
    ReferenceLoop reference(net);
    std::vector<float> input(INPUTS);
    double best = 1e9;
    for (int round = 0; round < 3; ++round)
    {
        const double s = Seconds([&]() {
            for (unsigned c = 0; c < cycles; ++c)
            {
                for (unsigned i = 0; i < INPUTS; ++i)
                    input[i] = (float)((c + i) % 7) / 6.0f;
                reference.SetInput(input.data());
                reference.Compute();
            }
        });
        best = std::min(best, s * 1e6 / cycles);
    }
    spikes = reference.Spikes();
    return best;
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
    SpikingNNFactory spikingFactory(&context);
    spikingFactory.SetInternalSize(HIDDEN);
    spikingFactory.SetTopologyType(SPTOPO_FULLY_CONNECTED);
    auto spikingNet = Build(spikingFactory, 1);
    SpikingNN* spiking = dynamic_cast<SpikingNN*>(spikingNet.get());
    unsigned synapses = 0;
    for (unsigned i = 0; i < spiking->GetSize(); ++i)
        synapses += (unsigned)spiking->GetNeuron((unsigned char)i)->GetIncoming().size();
    const double spikingMicros = MicrosPerCycle(*spiking, cycles);
    std::printf("  spiking, %u hidden, fully connected, %u updates %9.3f us  (%u neurons, %u synapses)\n", HIDDEN,
                SpikingNN::GetUpdatesPerCycle(), spikingMicros, spiking->GetSize(), synapses);
    unsigned long referenceSpikes = 0;
    const double referenceMicros = ReferenceMicrosPerCycle(*spiking, cycles, referenceSpikes);
    std::printf("  hand-written loop over the same synapses     %9.3f us  (%lu spikes)\n", referenceMicros,
                referenceSpikes);
    std::printf("  spiking network / hand-written loop          %9.2f\n", spikingMicros / referenceMicros);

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
