// The spiking factory: its genome layout, the genome length of each
// topology, decoding genomes into networks (random genomes of the factory's
// length always give one, shorter ones none), the topology rebuilt when the
// experiment's counts change, and the neuron and synapse models by type.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "nn/nntestcontext.h"
#include "nn/paramids.h"
#include "nn/perceptron/genomebits.h"
#include "nn/spiking/spikingneuron.h"
#include "nn/spiking/spikingnn.h"
#include "nn/spiking/spikingnnfactory.h"
#include "nn/spiking/spikingoutputac.h"
#include "nn/spiking/spikingoutputsynapse.h"
#include "nn/spiking/spikingreceptors.h"
#include "nn/spiking/spikingsynapse.h"
#include "spikingtesthelpers.h"
#include "support/capturestatus.h"
#include "utils/randomtools.h"

namespace
{

// Create hands over ownership, and the returned pointer takes it. A null result passes the check,
// because a cast of null is null and equals net, so refusals aren't reported here and callers that
// need a network must assert on the pointer themselves.
std::unique_ptr<SpikingNN> Build(SpikingNNFactory& factory, Genome* genome)
{
    NeuralNetwork* net = factory.Create(genome);
    SpikingNN* spiking = dynamic_cast<SpikingNN*>(net);
    EXPECT_EQ(net, spiking) << "the factory built something else than a spiking network";
    return std::unique_ptr<SpikingNN>(spiking);
}

// A factory that nobody has configured: with no internal neurons, only the outputs evolve, fully
// connected to each other and to the inputs.
TEST(SpikingNNFactoryTest, IdentityAndDefaults)
{
    NNTestContext context(8, 2);
    SpikingNNFactory factory(&context);
    EXPECT_EQ(NN_SPIKING, factory.GetType());
    EXPECT_EQ("nn-spiking", factory.GetXMLName());
    EXPECT_EQ("nn-spiking", factory.GetShortXMLName());
    EXPECT_EQ("nn-spiking", SpikingNNFactory::GetStaticXMLType());
    EXPECT_EQ(NTYPE_SPIKING_RATE_RECEPTOR, factory.GetReceptorType());
    EXPECT_EQ(NTYPE_SPIKING_RATE_AC, factory.GetOutputACType());
    EXPECT_EQ(0, factory.GetInternalSize());
    EXPECT_EQ(REGULATOR_NONE, factory.GetRegulatorType());
    EXPECT_EQ(nullptr, factory.GetRegulator());
    EXPECT_EQ(SPTOPO_FULLY_CONNECTED, factory.GetTopologyType());
    // The layout starts with the counts of the initial topology.
    EXPECT_EQ(2u, factory.GetGenomeLayout()->GetEvolvableNeuronNumber());
    // Each of the 2 outputs can receive from 2 outputs, the bias and 8 sensors, so 2 x 11 = 22
    // slots. The fixed links to the converters are not counted.
    EXPECT_EQ(22u, factory.GetGenomeLayout()->GetEvolvableSynapseNumber());
}

// The order matters because other code addresses parameters by index:
// SetParameterEncodingSize(PARAM_NEURON, 1, n) means the threshold only as long as it stays
// second. Moving an entry would silently change what those calls configure.
TEST(SpikingNNFactoryTest, LayoutHoldsTheParametersInTheirOrder)
{
    NNTestContext context(8, 2);
    SpikingNNFactory factory(&context);
    GenomeLayout* layout = factory.GetGenomeLayout();
    const struct
    {
        ParamScope scope;
        unsigned index;
        int id;
        const char* name;
        bool analog;
        // Genes spent on this parameter for each evolvable item. With 0 the parameter is not
        // evolved, and the neurons or synapses take defaultValue instead. By default only sign and
        // existence have a gene.
        unsigned char bits;
        float defaultValue;
        // The bounds are compared for analog parameters only; the digital rows hold 0.0f as
        // filler, apart from a separate check that their low bound is 0.
        float low;
        float high;
    } params[] = {
        {PARAM_NEURON, 0, PARAMID_NEURON_SIGN, "Sign", false, 1, 1.0f, 0.0f, 0.0f},
        {PARAM_NEURON, 1, PARAMID_NEURON_THRESHOLD, "Threshold", true, 0, 0.5f, 0.0f, 2.0f},
        {PARAM_NEURON, 2, PARAMID_NEURON_TIME_CONSTANT, "MembraneTimeC", true, 0, 4.0f, 1.0f, 10.0f},
        {PARAM_SYNAPSE, 0, PARAMID_SYNAPSE_EXISTENCE, "Existence", false, 1, 1.0f, 0.0f, 0.0f},
        {PARAM_SYNAPSE, 1, PARAMID_SYNAPSE_STRENGTH, "Strength", true, 0, 1.0f, 0.0f, 1.0f},
        {PARAM_SYNAPSE, 2, PARAMID_SYNAPSE_DELAY, "Delay", false, 0, 2.0f, 0.0f, 0.0f},
        {PARAM_SYNAPSE, 3, PARAMID_SYNAPSE_TIME_CONSTANT, "TimeC", true, 0, 10.0f, 1.0f, 20.0f},
    };
    EXPECT_EQ(0u, layout->GetParameterNumber(PARAM_NEURALNETWORK));
    EXPECT_EQ(3u, layout->GetParameterNumber(PARAM_NEURON));
    EXPECT_EQ(4u, layout->GetParameterNumber(PARAM_SYNAPSE));
    for (const auto& p : params)
    {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.id, layout->GetParameterID(p.scope, p.index));
        EXPECT_EQ(p.name, layout->GetParameterName(p.scope, p.index));
        EXPECT_EQ(p.analog, layout->GetParameterAnalog(p.scope, p.index));
        EXPECT_EQ(p.bits, layout->GetParameterEncodingSize(p.scope, p.index));
        EXPECT_EQ(p.defaultValue, layout->GetParameterDefaultValue(p.scope, p.index));
        if (p.analog)
        {
            EXPECT_EQ(p.low, layout->GetAnalogParameterLowBound(p.scope, p.index));
            EXPECT_EQ(p.high, layout->GetAnalogParameterHighBound(p.scope, p.index));
        }
        else
        {
            EXPECT_EQ(0, layout->GetDigitalParameterLowBound(p.scope, p.index));
        }
    }
}

// One row of the length table: a network shape, its threshold encoding and the number of genes
// expected for it.
struct LengthCase
{
    unsigned char sensors;
    unsigned char outputs;
    unsigned char internal;
    SpikingNNTopologyType topology;
    // Extra genes per evolvable neuron, added to its single sign gene. Receptors and converters
    // don't evolve, so they add none.
    unsigned char thresholdBits;
    unsigned short length;
};

class SpikingNNLengthTest : public ::testing::TestWithParam<LengthCase>
{
};

// The expected length is neurons x (1 + thresholdBits) + synapse slots x 1, where the neurons are
// the internal ones plus the outputs. For 4 sensors, 2 outputs, 3 internal neurons and 3 threshold
// bits that is 5 x 4 + 23 = 43.
TEST_P(SpikingNNLengthTest, OneBlockPerEvolvableNeuronAndSynapse)
{
    const LengthCase& c = GetParam();
    NNTestContext context(c.sensors, c.outputs);
    SpikingNNFactory factory(&context);
    factory.SetInternalSize(c.internal);
    factory.SetTopologyType(c.topology);
    factory.GetGenomeLayout()->SetParameterEncodingSize(PARAM_NEURON, 1, c.thresholdBits);
    CaptureStatus status;
    EXPECT_EQ(c.length, factory.GetGenomeLength());
    // Silence matters for the case without outputs: its length 0 is a valid answer, whereas the
    // refusals tested further down also return 0 but report a message.
    EXPECT_TRUE(status.Lines().empty()) << status.Dump();
}

// In these sums the bias counts as an input, so 4 sensors give 5 sources. In the feed-forward case
// the sensors reach only the internal neurons, while the bias also reaches the outputs: 15 + 2 + 6
// slots and 5 sign genes make 28.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SpikingNNLengthTest,
    ::testing::Values(
        // 2 sign genes, 22 existence genes.
        LengthCase{8, 2, 0, SPTOPO_FULLY_CONNECTED, 0, 24},
        // 5 neurons; 5 x 3 + 1 x 2 + 3 x 2 synapses.
        LengthCase{4, 2, 3, SPTOPO_FEEDFORWARD, 0, 28},
        // Three threshold genes more per neuron.
        LengthCase{4, 2, 3, SPTOPO_FEEDFORWARD, 3, 43},
        // 4 neurons; 4 x 4 recurrent minus 1 x 1 output to output, 3 x 4 inputs.
        LengthCase{2, 1, 3, SPTOPO_FULLY_CONNECTED_NO_RECURENT_OUTPUT, 0, 4 + 15 + 12},
        // 3 neurons; 2 x 2 + 2 x 1 internal, 3 x 2 inputs to internal, bias to output.
        LengthCase{2, 1, 2, SPTOPO_NO_DIRECT_CONNECT_NO_RECURENT, 0, 3 + 6 + 6 + 1},
        LengthCase{2, 1, 2, SPTOPO_NO_DIRECT_CONNECT, 0, 3 + 6 + 6 + 1 + 1},
        LengthCase{2, 1, 2, SPTOPO_FEEDFORWARD_RECURENT, 0, 3 + 6 + 1 + 2 + 1},
        // No experiment outputs: nothing to evolve.
        LengthCase{3, 0, 0, SPTOPO_FULLY_CONNECTED, 0, 0}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return "case" + std::to_string(info.index); });

// Two separate limits: the neuron count and the genome length, which is an unsigned short. Both
// are reported through the status and give length 0 instead of a truncated number.
TEST(SpikingNNFactoryTest, LengthsBeyondSixteenBitsAndNetworksBeyond255NeuronsAreRefused)
{
    CaptureStatus status;
    // 50 internal neurons, 100 outputs, 100 sensors: 351 neurons.
    NNTestContext crowded(100, 100);
    // The count is 50 internal + 100 outputs + 100 converters + 1 bias + 100 sensors = 351. Each
    // output costs two neurons, so the limit is reached sooner than the sensor and output counts
    // suggest.
    SpikingNNFactory big(&crowded);
    big.SetInternalSize(50);
    EXPECT_EQ(0, big.GetGenomeLength());
    EXPECT_TRUE(status.Contains("SpikingNNFactory - A network of 351 neurons is more than a network can hold"))
        << status.Dump();
    // The longest genome an unsigned short can describe, so that its length can't be what makes
    // Create return null; the size of the network must be.
    auto genome = UniformGenome(65535, 1);
    EXPECT_EQ(nullptr, big.Create(genome.get()));

    // 60 outputs and 60 sensors fit; 16 genes per existence do not:
    // 60 x 60 + 61 x 60 = 7260 slots.
    NNTestContext wide(60, 60);
    // This one has 60 + 60 + 1 + 60 = 181 neurons, which is within the limit, so only the genome
    // length can be refused. It needs 60 sign genes + 7260 x 16 = 116220. Cut to sixteen bits,
    // that would be 50684, which looks like a usable length, so the sum has to be checked before
    // it is narrowed.
    SpikingNNFactory longGenome(&wide);
    longGenome.GetGenomeLayout()->SetParameterEncodingSize(PARAM_SYNAPSE, 0, 16);
    status.Clear();
    EXPECT_EQ(0, longGenome.GetGenomeLength());
    EXPECT_TRUE(status.Contains("SpikingNNFactory - The genome would need 116220 genes")) << status.Dump();
}

// Evolution creates genomes blindly, so any bit pattern of the right length has to decode into a
// complete network that runs. The cases vary topology, receptor and converter together, and each
// is tried with 25 seeds.
TEST(SpikingNNFactoryTest, RandomGenomesOfTheFactorysLengthAlwaysGiveANetwork)
{
    RestoreSpikingGlobals restore;
    const struct
    {
        unsigned char sensors, outputs, internal;
        SpikingNNTopologyType topology;
        NeuronType receptor, converter;
    } cases[] = {
        {8, 2, 0, SPTOPO_FULLY_CONNECTED, NTYPE_SPIKING_RATE_RECEPTOR, NTYPE_SPIKING_RATE_AC},
        {3, 1, 4, SPTOPO_FULLY_CONNECTED_NO_RECURENT_OUTPUT, NTYPE_SPIKING_RATE_RECEPTOR_NOREFRAC,
         NTYPE_SPIKING_DELAY_AC},
        {2, 3, 2, SPTOPO_FEEDFORWARD_RECURENT, NTYPE_SPIKING_DELAY_RECEPTOR, NTYPE_SPIKING_01_AC},
        {5, 2, 3, SPTOPO_FEEDFORWARD, NTYPE_SPKING_RATE_PATTERN_RECEPTOR, NTYPE_SPIKING_RATE_AC},
        {1, 1, 5, SPTOPO_NO_DIRECT_CONNECT_NO_RECURENT, NTYPE_SPIKING_RATE_RECEPTOR, NTYPE_SPIKING_01_AC},
        {4, 4, 1, SPTOPO_NO_DIRECT_CONNECT, NTYPE_SPIKING_RATE_RECEPTOR, NTYPE_SPIKING_DELAY_AC},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "topology " << c.topology);
        NNTestContext context(c.sensors, c.outputs);
        SpikingNNFactory factory(&context);
        factory.SetInternalSize(c.internal);
        factory.SetTopologyType(c.topology);
        factory.SetReceptorType(c.receptor);
        factory.SetOutputACType(c.converter);
        // Every parameter evolved, so that every decoding path runs.
        GenomeLayout* layout = factory.GetGenomeLayout();
        // The encoding sizes must be set before the length is asked for, because the length
        // depends on them. Sign and existence get several genes here too, so they are also decoded
        // from more than one bit.
        for (unsigned i = 0; i < 3; ++i)
            layout->SetParameterEncodingSize(PARAM_NEURON, i, 3);
        for (unsigned i = 0; i < 4; ++i)
            layout->SetParameterEncodingSize(PARAM_SYNAPSE, i, 2);
        // With these sizes a neuron takes 3 x 3 = 9 genes and a synapse 4 x 2 = 8. The first case
        // therefore needs 2 x 9 + 22 x 8 = 194.
        const unsigned short length = factory.GetGenomeLength();
        ASSERT_GT(length, 0);
        // Outputs count twice because each has its own converter, and the 1 is the bias. The first
        // case gives 0 + 4 + 8 + 1 = 13.
        const unsigned neurons = c.internal + 2u * c.outputs + c.sensors + 1u;
        std::vector<float> input(c.sensors, 0.5f);
        for (unsigned seed = 1; seed <= 25; ++seed)
        {
            // Seeding right before the genome is made lets a failure be repeated from the seed in
            // its message alone, independent of the seeds run before it.
            RandomTools::Init(seed);
            Genome genome(length, 0, (short)seed);
            auto net = Build(factory, &genome);
            ASSERT_TRUE(net) << "seed " << seed;
            ASSERT_EQ(neurons, net->GetSize());
            ASSERT_EQ(c.outputs, net->GetNumOutput());
            for (unsigned i = 0; i < neurons; ++i)
                ASSERT_TRUE(net->GetSpikingNeuron(i)) << "slot " << i;
            // Room for exactly the two cycles run below, numbered 0 and 1. Raising the loop's
            // bound means raising this as well.
            net->AllocActivityStorage(2);
            for (unsigned short cycle = 0; cycle < 2; ++cycle)
            {
                net->SetCurrentCycle(cycle);
                net->SetInput(input.data());
                net->Compute();
                for (unsigned k = 0; k < c.outputs; ++k)
                {
                    // Whatever the genes say, each converter must keep its output within 0 to 1,
                    // even when the neuron it reads never fires.
                    EXPECT_GE(net->GetOutputValue(k), 0.0f);
                    EXPECT_LE(net->GetOutputValue(k), 1.0f);
                }
            }
        }
    }
}

// The factory refuses a short genome instead of filling the gap with defaults. 23 genes is the
// closest miss to the 24 needed (2 signs + 22 existence genes), so an off-by-one in the comparison
// would show.
TEST(SpikingNNFactoryTest, AGenomeShorterThanTheEncodingGivesNoNetwork)
{
    NNTestContext context(8, 2);
    SpikingNNFactory factory(&context);
    ASSERT_EQ(24, factory.GetGenomeLength());
    CaptureStatus status;
    auto shorter = UniformGenome(23, 1);
    EXPECT_EQ(nullptr, factory.Create(shorter.get()));
    EXPECT_TRUE(status.Contains("SpikingNNFactory - The genome has 23 genes, fewer than the 24")) << status.Dump();
    EXPECT_EQ(nullptr, factory.Create(nullptr));
    // A longer genome is read as far as the encoding goes.
    auto longer = UniformGenome(30, 1);
    EXPECT_TRUE(Build(factory, longer.get()));
}

TEST(SpikingNNFactoryTest, GenesGoToTheEvolvableItemsInIndexOrder)
{
    // One sensor and one output, no internal neurons: neuron 0 is the
    // output, 1 its converter, 2 the bias and 3 the sensor. Threshold gets
    // two genes (0 ... 2): the genome is sign, threshold, then the existence
    // of the slots 0 -> 0, 2 -> 0 and 3 -> 0.
    NNTestContext context(1, 1);
    SpikingNNFactory factory(&context);
    factory.GetGenomeLayout()->SetParameterEncodingSize(PARAM_NEURON, 1, 2);
    ASSERT_EQ(6, factory.GetGenomeLength());
    // Read in order: sign 0, threshold 0 1, then existence 0 for the output to itself, 1 for the
    // bias and 1 for the sensor. The mixed values make a shifted read visible.
    auto genome = GenomeOf({0, 0, 1, 0, 1, 1});
    auto net = Build(factory, genome.get());
    ASSERT_TRUE(net);
    ASSERT_EQ(4, net->GetSize());

    SpikingBase* output = net->GetSpikingNeuron(0);
    ASSERT_TRUE(dynamic_cast<SpikingNeuron*>(output));
    EXPECT_EQ(-1, output->GetSign());
    // The genes 0 1 are read with the lowest bit first, giving 0 + 2 = 2 out of a maximum of 3.
    // Scaled to the range 0 to 2 this is 2 x 2 / 3, about 1.33. Read the other way round, it would
    // be 0.67.
    EXPECT_FLOAT_EQ(2.0f * 2.0f / 3.0f, output->GetThreshold());
    // The time constant has no genes, so the layout's default applies.
    EXPECT_EQ(4.0f, output->GetMembraneTimeC());

    // Incoming synapses ordered by pre-neuron: the output itself, the bias
    // receptor and the sensor.
    SynapseArray& incoming = output->GetIncoming();
    // The slot switched off by its gene is still in the list. Positions therefore depend on the
    // topology alone and not on the genome.
    ASSERT_EQ(3u, incoming.size());
    const struct
    {
        unsigned pre;
        bool exists;
    } expected[] = {{0, false}, {2, true}, {3, true}};
    for (unsigned i = 0; i < 3; ++i)
    {
        SpikingSynapse* synapse = dynamic_cast<SpikingSynapse*>(incoming[i]);
        ASSERT_TRUE(synapse) << i;
        EXPECT_EQ(net->GetNeuron((unsigned char)expected[i].pre), synapse->GetPreNeuron());
        EXPECT_EQ(expected[i].exists, synapse->GetExistence());
        // A synapse whose existence gene is 0 is built but carries nothing.
        EXPECT_EQ(expected[i].exists ? 1.0f : 0.0f, synapse->GetStrength());
        // Delay and time constant have no genes either, so present and absent synapses alike get
        // the defaults 2 and 10.
        EXPECT_EQ(2, synapse->GetDelay());
        EXPECT_EQ(10.0f, synapse->GetTimeC());
    }
    // The converter has only its fixed link, which no gene touches.
    SynapseArray& link = net->GetSpikingNeuron(1)->GetIncoming();
    ASSERT_EQ(1u, link.size());
    EXPECT_TRUE(dynamic_cast<SpikingOutputSynapse*>(link[0]));
    EXPECT_EQ(output, link[0]->GetPreNeuron());
    EXPECT_EQ(1.0f, link[0]->GetStrength());
    // Receptors keep their threshold and send to the output only.
    EXPECT_EQ(0.5f, net->GetSpikingNeuron(3)->GetThreshold());
    EXPECT_TRUE(net->GetSpikingNeuron(3)->GetIncoming().empty());
    EXPECT_EQ(1u, net->GetSpikingNeuron(3)->GetOutgoing().size());
}

// The factory takes the sensor and output counts from the context, which can change while the
// factory lives. Both GetGenomeLength and Create have to notice this.
TEST(SpikingNNFactoryTest, TheTopologyFollowsTheExperimentsCounts)
{
    NNTestContext context(2, 1);
    SpikingNNFactory factory(&context);
    // One sign gene, one slot from the output to itself and three from the inputs, that is the
    // bias and two sensors.
    ASSERT_EQ(1 + 1 + 3, factory.GetGenomeLength());
    SpikingNNTopology* first = factory.GetNNTopology();
    EXPECT_EQ(first, factory.GetNNTopology()) << "rebuilt without a reason";
    EXPECT_EQ(3u, first->GetInputNumber());

    // Another experiment: six sensors and three outputs. Its input array is
    // six values long, and SetInput must read no further.
    context.SetCounts(6, 3);
    const unsigned short length = factory.GetGenomeLength();
    // Three sign genes, 3 x 3 slots between the outputs and 7 inputs (six sensors and the bias) x
    // 3 outputs: 33 in all.
    EXPECT_EQ(3 + 9 + 7 * 3, length);
    // Fetched again after the change of counts; the earlier pointer belongs to the old shape and
    // is not used from here on.
    SpikingNNTopology* second = factory.GetNNTopology();
    EXPECT_EQ(7u, second->GetInputNumber());
    EXPECT_EQ(3u, second->GetOutputNumber());
    auto genome = UniformGenome(length, 1);
    auto net = Build(factory, genome.get());
    ASSERT_TRUE(net);
    EXPECT_EQ(3, net->GetNumOutput());
    // Allocated at exactly six floats, so that a memory checker can catch a seventh read.
    // GetInputNumber is 7 because it includes the bias, and using it as the loop bound over this
    // array would run past the end.
    std::unique_ptr<float[]> input(new float[6]);
    for (int i = 0; i < 6; ++i)
        input[i] = 0.5f;
    net->AllocActivityStorage(1);
    net->SetInput(input.get());
    net->Compute();

    // Create follows the counts even before the genome length is asked again.
    context.SetCounts(1, 1);
    // Five genes cover the new shape, which needs 1 sign + 3 slots = 4, but not the previous one
    // with its 33. If Create still used the old topology, it would refuse this genome.
    auto small = UniformGenome(5, 1);
    auto smallNet = Build(factory, small.get());
    ASSERT_TRUE(smallNet);
    EXPECT_EQ(4, smallNet->GetSize());
}

// Setters only mark the factory as changed. The next GetNNTopology rebuilds the topology and
// clears the mark, so several settings can be changed at the cost of one rebuild.
TEST(SpikingNNFactoryTest, ChangedSettingsRebuildTheTopology)
{
    NNTestContext context(2, 1);
    SpikingNNFactory factory(&context);
    factory.SetInternalSize(3);
    EXPECT_TRUE(factory.GetParameterChanged());
    EXPECT_EQ(3u, factory.GetNNTopology()->GetInternalNumber());
    // Must come after the GetNNTopology call above, since that call is what resets the flag.
    EXPECT_FALSE(factory.GetParameterChanged());
    factory.SetTopologyType(SPTOPO_FEEDFORWARD);
    EXPECT_EQ(SPTOPO_FEEDFORWARD, factory.GetNNTopology()->GetTopologyType());
    factory.SetReceptorType(NTYPE_SPKING_RATE_PATTERN_RECEPTOR);
    factory.SetOutputACType(NTYPE_SPIKING_01_AC);
    SpikingNNTopology* topology = factory.GetNNTopology();
    EXPECT_EQ(NTYPE_SPKING_RATE_PATTERN_RECEPTOR, topology->GetNeuronType(topology->GetInputNeuronIndex(0)));
    EXPECT_EQ(NTYPE_SPIKING_01_AC, topology->GetNeuronType(topology->GetOutputNeuronIndex(0)));

    // Values the dialogs would refuse change nothing.
    factory.SetInternalSize(51);
    factory.SetTopologyType((SpikingNNTopologyType)7);
    factory.SetReceptorType(NTYPE_SPIKING_RATE_AC);
    factory.SetOutputACType(NTYPE_SPIKING);
    factory.SetRegulatorType((RegulatorType)3);
    // A refused value leaves the earlier setting in place; it neither falls back to a default nor
    // gets clamped, so the size stays 3 and does not become 50.
    EXPECT_EQ(3, factory.GetInternalSize());
    EXPECT_EQ(SPTOPO_FEEDFORWARD, factory.GetTopologyType());
    EXPECT_EQ(NTYPE_SPKING_RATE_PATTERN_RECEPTOR, factory.GetReceptorType());
    EXPECT_EQ(NTYPE_SPIKING_01_AC, factory.GetOutputACType());
    EXPECT_EQ(REGULATOR_NONE, factory.GetRegulatorType());
}

TEST(SpikingNNFactoryTest, NeuronsAndSynapsesOfEachType)
{
    NNTestContext context(1, 1);
    SpikingNNFactory factory(&context);
    const struct
    {
        NeuronType type;
        // A reference because type_info can't be copied. The objects that typeid refers to last
        // until the program ends.
        const std::type_info& model;
    } neurons[] = {
        {NTYPE_SPIKING, typeid(SpikingNeuron)},
        {NTYPE_SPIKING_RATE_RECEPTOR, typeid(SpikingReceptorNewRefrac)},
        {NTYPE_SPIKING_RATE_RECEPTOR_NOREFRAC, typeid(SpikingReceptorNewNoRefrac)},
        {NTYPE_SPIKING_DELAY_RECEPTOR, typeid(SpikingReceptorDelay)},
        {NTYPE_SPKING_RATE_PATTERN_RECEPTOR, typeid(SpikingReceptorRatePattern)},
        {NTYPE_SPIKING_RATE_AC, typeid(SpikingOutputACRate)},
        {NTYPE_SPIKING_DELAY_AC, typeid(SpikingOutputACDelay)},
        {NTYPE_SPIKING_01_AC, typeid(SpikingOutputAC01)},
    };
    // The loop creates a delay receptor, which changes the bias activity shared by all spiking
    // networks.
    RestoreSpikingGlobals restore;
    for (const auto& n : neurons)
    {
        std::unique_ptr<Neuron> neuron(factory.CreateNeuron(n.type));
        ASSERT_TRUE(neuron) << "type " << n.type;
        // Dereferencing gives the dynamic type, and comparing type_info demands exactly that
        // class. A dynamic_cast would also accept a class derived from it.
        EXPECT_EQ(n.model, typeid(*neuron)) << "type " << n.type;
    }
    EXPECT_EQ(nullptr, factory.CreateNeuron(NTYPE_SIGMOID));
    EXPECT_EQ(nullptr, factory.CreateNeuron((NeuronType)14));

    // Order matters at the end of the test: post is destroyed before pre, so the synapses it owns
    // go while both neurons they connect still exist.
    SpikingNeuron pre, post;
    // Not to be deleted here, as the post-neuron owns it from creation on.
    Synapse* spiking = factory.CreateSynapse(&pre, &post, STYPE_SPIKING);
    EXPECT_TRUE(dynamic_cast<SpikingSynapse*>(spiking));
    Synapse* output = factory.CreateSynapse(&pre, &post, STYPE_SPIKING_OUTPUT);
    EXPECT_TRUE(dynamic_cast<SpikingOutputSynapse*>(output));
    // Both are registered with the two neurons (the post-neuron owns them).
    EXPECT_EQ((SynapseArray{spiking, output}), post.GetIncoming());
    EXPECT_EQ((SynapseArray{spiking, output}), pre.GetOutgoing());
    EXPECT_EQ(nullptr, factory.CreateSynapse(&pre, &post, STYPE_SIGMOID));
    EXPECT_EQ(nullptr, factory.CreateSynapse(&pre, nullptr, STYPE_SPIKING));
    // Still two: the refused calls returned null without registering anything with either neuron.
    EXPECT_EQ(2u, post.GetIncoming().size());
}

// The bias activity is static, so it outlives the network and the factory that set it. The order
// of building therefore matters: the same rate-receptor settings see 0.5 before a delay receptor
// has been built and 1.0 afterwards.
TEST(SpikingNNFactoryTest, TheDelayReceptorSetsTheBiasActivityForTheRestOfTheRun)
{
    RestoreSpikingGlobals restore;
    // A start value other than 1.0, as otherwise the change made by the delay receptor could not
    // be seen.
    SpikingNN::SetBiasActivity(0.5f);
    NNTestContext context(2, 1);
    SpikingNNFactory factory(&context);
    auto genome = UniformGenome(factory.GetGenomeLength(), 1);
    EXPECT_TRUE(Build(factory, genome.get()));
    EXPECT_EQ(0.5f, SpikingNN::GetBiasActivity());

    factory.SetReceptorType(NTYPE_SPIKING_DELAY_RECEPTOR);
    // The same genome still fits, because the receptor type adds no genes. The network itself is
    // destroyed at the end of this statement, and only the shared setting remains.
    EXPECT_TRUE(Build(factory, genome.get()));
    EXPECT_EQ(1.0f, SpikingNN::GetBiasActivity());

    // Later networks with rate receptors keep it.
    factory.SetReceptorType(NTYPE_SPIKING_RATE_RECEPTOR);
    auto net = Build(factory, genome.get());
    ASSERT_TRUE(net);
    net->SetInput(nullptr);
    // No sensor values were passed in, so the current of the first input can only come from the
    // shared bias activity.
    EXPECT_EQ(1.0f,
              dynamic_cast<SpikingReceptor*>(net->GetSpikingNeuron(net->GetInputNeuronIndex(0)))->GetExternalCurrent());
}

} // namespace
