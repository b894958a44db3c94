// The spiking network on factory-built topologies: inputs reach the
// receptors, a control cycle runs the updates in index order and converts
// the output neurons' spikes, the regulator is called after the outputs,
// the activity file, and the statics shared by all spiking networks.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/file.h>

#include "nn/nntestcontext.h"
#include "nn/perceptron/genomebits.h"
#include "nn/spiking/regulator.h"
#include "nn/spiking/spikingnn.h"
#include "nn/spiking/spikingnnfactory.h"
#include "nn/spiking/spikingnntopology.h"
#include "nn/spiking/spikingoutputac.h"
#include "nn/spiking/spikingreceptors.h"
#include "spikingtesthelpers.h"
#include "support/tempdir.h"
#include "utils/randomtools.h"

namespace
{

std::unique_ptr<SpikingNN> Build(SpikingNNFactory& factory, Genome* genome)
{
    NeuralNetwork* net = factory.Create(genome);
    SpikingNN* spiking = dynamic_cast<SpikingNN*>(net);
    EXPECT_EQ(net, spiking) << "the factory built something else than a spiking network";
    return std::unique_ptr<SpikingNN>(spiking);
}

// A network whose every slot fires as soon as anything reaches it: inputs
// without refractoriness driven at 1 (the bias too), zero thresholds, the
// slowest membrane and the fastest synapses without delay. An output neuron
// then spikes every second update from update 1 on, whatever the random
// numbers: one spike of its inputs already brings it more than the deepest
// refractory kernel (-1) above its threshold.
class SpikingNNDrivenTest : public ::testing::Test
{
protected:
    SpikingNNDrivenTest() : mContext(1, 2), mFactory(&mContext)
    {
        SpikingNN::SetBiasActivity(1.0f);
        RandomTools::Init(7);
        mFactory.SetReceptorType(NTYPE_SPIKING_RATE_RECEPTOR_NOREFRAC);
        GenomeLayout* layout = mFactory.GetGenomeLayout();
        layout->SetParameterDefaultValue(PARAM_NEURON, 1, 0.0f);  // Threshold
        layout->SetParameterDefaultValue(PARAM_NEURON, 2, 10.0f); // MembraneTimeC
        layout->SetParameterDefaultValue(PARAM_SYNAPSE, 2, 0.0f); // Delay
        layout->SetParameterDefaultValue(PARAM_SYNAPSE, 3, 1.0f); // TimeC
    }

    std::unique_ptr<SpikingNN> BuildWith(unsigned char bit)
    {
        const unsigned short length = mFactory.GetGenomeLength();
        auto genome = UniformGenome(length, bit);
        auto net = Build(mFactory, genome.get());
        if (net)
            net->AllocActivityStorage(4);
        return net;
    }

    void RunCycle(SpikingNN& net, unsigned short cycle, float input)
    {
        net.SetCurrentCycle(cycle);
        net.SetInput(&input);
        net.Compute();
    }

    RestoreSpikingGlobals mRestore;
    NNTestContext mContext;
    SpikingNNFactory mFactory;
};

const std::vector<unsigned> EVERY_SECOND_FROM_1 = {1, 3, 5, 7, 9, 11, 13, 15, 17, 19};

TEST_F(SpikingNNDrivenTest, OutputNeuronsSpikeEverySecondUpdateAndTheConvertersReadThem)
{
    const struct
    {
        NeuronType converter;
        float output;
    } cases[] = {{NTYPE_SPIKING_RATE_AC, 1.0f},
                 {NTYPE_SPIKING_DELAY_AC, 1.0f - 1.0f / 19.0f},
                 {NTYPE_SPIKING_01_AC, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "converter type " << c.converter);
        mFactory.SetOutputACType(c.converter);
        auto net = BuildWith(1);
        ASSERT_TRUE(net);
        ASSERT_EQ(2, net->GetNumOutput());
        RunCycle(*net, 0, 1.0f);
        for (unsigned k = 0; k < 2; ++k)
        {
            SpikingBase* output = net->GetSpikingNeuron(k);
            ASSERT_TRUE(output);
            EXPECT_EQ(EVERY_SECOND_FROM_1, SpikesOf(*output, 0)) << "output neuron " << k;
            // The converter copies its own output neuron's spikes.
            SpikingBase* converter = net->GetSpikingNeuron(net->GetConverterIndex(k));
            ASSERT_TRUE(dynamic_cast<SpikingOutputAC*>(converter));
            EXPECT_EQ(EVERY_SECOND_FROM_1, SpikesOf(*converter, 0));
            EXPECT_FLOAT_EQ(c.output, net->GetOutputValue(k));
        }
        // The receptors fired in every update.
        EXPECT_EQ(20u, SpikesOf(*net->GetSpikingNeuron(net->GetInputNeuronIndex(0)), 0).size());
        EXPECT_EQ(20u, SpikesOf(*net->GetSpikingNeuron(net->GetInputNeuronIndex(1)), 0).size());

        // The spike at update 19 keeps update 0 of the next cycle silent.
        RunCycle(*net, 1, 1.0f);
        EXPECT_EQ(EVERY_SECOND_FROM_1, SpikesOf(*net->GetSpikingNeuron(0), 1));
    }
}

TEST_F(SpikingNNDrivenTest, WithoutSynapsesNothingFiresAndTheOutputsAreZero)
{
    for (NeuronType converter : {NTYPE_SPIKING_RATE_AC, NTYPE_SPIKING_DELAY_AC, NTYPE_SPIKING_01_AC})
    {
        mFactory.SetOutputACType(converter);
        // Existence genes 0: the synapses are there but carry nothing.
        auto net = BuildWith(0);
        ASSERT_TRUE(net);
        RunCycle(*net, 0, 1.0f);
        for (unsigned k = 0; k < 2; ++k)
        {
            EXPECT_TRUE(SpikesOf(*net->GetSpikingNeuron(k), 0).empty());
            EXPECT_EQ(0.0f, net->GetOutputValue(k)) << "converter type " << converter;
        }
    }
}

TEST_F(SpikingNNDrivenTest, SetInputGivesTheBiasItsActivityAndEachSensorItsValue)
{
    NNTestContext context(8, 2);
    SpikingNNFactory factory(&context);
    auto genome = UniformGenome(factory.GetGenomeLength(), 1);
    auto net = Build(factory, genome.get());
    ASSERT_TRUE(net);
    ASSERT_EQ(9, net->GetNumInput());
    SpikingNN::SetBiasActivity(0.25f);
    float input[8] = {0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 1.0f};
    net->SetInput(input);
    auto receptor = [&](unsigned k) {
        return dynamic_cast<SpikingReceptor*>(net->GetSpikingNeuron(net->GetInputNeuronIndex(k)));
    };
    ASSERT_TRUE(receptor(0));
    EXPECT_EQ(0.25f, receptor(0)->GetExternalCurrent());
    for (unsigned k = 0; k < 8; ++k)
    {
        ASSERT_TRUE(receptor(k + 1));
        EXPECT_EQ(input[k], receptor(k + 1)->GetExternalCurrent()) << "sensor " << k;
    }
    // The array is not kept, and no array at all reads as zeros.
    input[3] = 0.9f;
    EXPECT_EQ(0.375f, receptor(4)->GetExternalCurrent());
    net->SetInput(nullptr);
    EXPECT_EQ(0.25f, receptor(0)->GetExternalCurrent());
    EXPECT_EQ(0.0f, receptor(8)->GetExternalCurrent());
}

// Records when the network calls it and what the outputs were then.
class RecordingRegulator : public Regulator
{
public:
    RegulatorType GetType() override { return REGULATOR_THRESHOLD; }
    void Init(SpikingNN*) override { ++mInits; }
    void Regulate(SpikingNN* network) override
    {
        mCycles.push_back(network->GetCurrentCycle());
        mOutputs.push_back(network->GetOutputValue(0));
    }
    int mInits = 0;
    std::vector<unsigned> mCycles;
    std::vector<float> mOutputs;
};

TEST_F(SpikingNNDrivenTest, TheRegulatorRunsOnceAfterTheOutputsOfEveryCycle)
{
    auto net = BuildWith(1);
    ASSERT_TRUE(net);
    RecordingRegulator regulator;
    net->SetRegulator(&regulator);
    EXPECT_EQ(&regulator, net->GetRegulator());
    for (unsigned short c = 0; c < 3; ++c)
        RunCycle(*net, c, 1.0f);
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2}), regulator.mCycles);
    EXPECT_EQ((std::vector<float>{1.0f, 1.0f, 1.0f}), regulator.mOutputs);
    net->SetRegulator(nullptr);
    RunCycle(*net, 3, 1.0f);
    EXPECT_EQ(3u, regulator.mCycles.size());
}

TEST_F(SpikingNNDrivenTest, ActivityFileHoldsEveryNeuronsSpikesOfTheCyclesBeforeTheCurrentOne)
{
    auto net = BuildWith(1);
    ASSERT_TRUE(net);
    for (unsigned short c = 0; c < 3; ++c)
        RunCycle(*net, c, 1.0f);
    TempDir dir;
    wxString path = dir.File("activity.log");
    ASSERT_EQ(0, net->SaveActivity(path));
    const std::string text = TempDir::Read(path);

    std::string outputLine, receptorLine;
    for (int c = 0; c < 2; ++c)
        for (int u = 0; u < 20; ++u)
        {
            outputLine += u % 2 == 1 ? "1 " : "0 ";
            receptorLine += "1 ";
        }
    // Output neurons, converters, bias receptor, sensor receptor.
    const std::string expected = "neuron's_number number_of_cycle Neural_activity_of_SpikingNN\n" + outputLine +
                                 "\n" + outputLine + "\n" + outputLine + "\n" + outputLine + "\n" + receptorLine +
                                 "\n" + receptorLine + "\n" + "End of log\n\n";
    EXPECT_EQ(expected, text);
}

TEST(SpikingNNStaticsTest, ForwardToTheSettingsSharedByAllSpikingNetworks)
{
    RestoreSpikingGlobals restore;
    EXPECT_EQ(20, SpikingNN::GetSpikeWindowLen());
    EXPECT_TRUE(SpikingNN::SetUpdatesPerCycle(7));
    EXPECT_EQ(7, SpikingNNGlobals::GetUpdatesPerCycle());
    EXPECT_FALSE(SpikingNN::SetUpdatesPerCycle(0));
    EXPECT_FALSE(SpikingNN::SetUpdatesPerCycle(5001));
    EXPECT_EQ(7, SpikingNN::GetUpdatesPerCycle());
    EXPECT_TRUE(SpikingNN::SetOutputWindowLen(2500));
    EXPECT_FALSE(SpikingNN::SetOutputWindowLen(2501));
    EXPECT_EQ(2500, SpikingNNGlobals::GetOutputWindowLen());
    SpikingNN::SetBiasActivity(0.75f);
    EXPECT_EQ(0.75f, SpikingNNGlobals::GetBiasActivity());

    // Every network runs the shared number of updates and records them.
    NNTestContext context(2, 1);
    SpikingNNFactory factory(&context);
    auto genome = UniformGenome(factory.GetGenomeLength(), 1);
    auto net = Build(factory, genome.get());
    ASSERT_TRUE(net);
    net->AllocActivityStorage(2);
    EXPECT_EQ(7, net->GetSpikingNeuron(0)->GetNumUpdates());
    EXPECT_EQ(2, net->GetSpikingNeuron(0)->GetMaxNumCycles());
}

TEST(SpikingNNSizeTest, ATopologyTooLargeForByteIndicesGivesAnEmptyNetwork)
{
    // 100 outputs (and as many converters) and 56 inputs: 256 neurons.
    SpikingNNTopology big(0, 100, 56, NTYPE_SPIKING_RATE_RECEPTOR, NTYPE_SPIKING_RATE_AC, SPTOPO_FULLY_CONNECTED);
    EXPECT_FALSE(SpikingNN::Fits(&big));
    SpikingNN net(&big);
    EXPECT_EQ(0, net.GetSize());
    EXPECT_EQ(0, net.GetNumOutput());
    net.AllocActivityStorage(3);
    net.SetInput(nullptr);
    net.Compute();

    SpikingNNTopology largest(0, 100, 55, NTYPE_SPIKING_RATE_RECEPTOR, NTYPE_SPIKING_RATE_AC,
                              SPTOPO_FULLY_CONNECTED);
    EXPECT_TRUE(SpikingNN::Fits(&largest));
    SpikingNN full(&largest);
    EXPECT_EQ(255, full.GetSize());
    EXPECT_EQ(100, full.GetNumOutput());
    EXPECT_EQ(&largest, full.GetNNTopology());
}

} // namespace
