// The spiking network against the benchmark's reference loop (an
// independent implementation of the control cycle over flat arrays): with
// every receptor and converter kind, random parameters, random inputs and
// the same random sequence, both give the same spikes and outputs, also
// after parameters change between cycles. A target whose synapses the
// network's synapse table cannot cover computes the same as one it covers.
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "bench/spikingreference.h"
#include "ga/genome.h"
#include "nn/nntestcontext.h"
#include "nn/spiking/spikingneuron.h"
#include "nn/spiking/spikingnn.h"
#include "nn/spiking/spikingnnfactory.h"
#include "nn/spiking/spikingsynapse.h"
#include "spikingtesthelpers.h"
#include "utils/randomtools.h"

namespace
{

struct NetworkCase
{
    // Also used as the suffix of the test's name, so it must be unique and consist of letters,
    // digits and underscores.
    const char* name;
    NeuronType receptor;
    NeuronType converter;
    SpikingNNTopologyType topology;
    unsigned char internal;
    unsigned short updates;
    unsigned short window;
};

// The windows are equal to the cycle, shorter than it (15 of 20, 25 of 37) and longer (40 over
// cycles of 9 updates), and the last case has cycles of a single update.
const NetworkCase CASES[] = {
    {"rate_fully_connected", NTYPE_SPIKING_RATE_RECEPTOR, NTYPE_SPIKING_RATE_AC, SPTOPO_FULLY_CONNECTED, 6, 20, 20},
    {"plain_rate_feedforward", NTYPE_SPIKING_RATE_RECEPTOR_NOREFRAC, NTYPE_SPIKING_01_AC, SPTOPO_FEEDFORWARD, 4, 20,
     15},
    {"delay_no_direct", NTYPE_SPIKING_DELAY_RECEPTOR, NTYPE_SPIKING_DELAY_AC, SPTOPO_NO_DIRECT_CONNECT, 5, 20, 20},
    {"pattern_recurrent_output", NTYPE_SPKING_RATE_PATTERN_RECEPTOR, NTYPE_SPIKING_RATE_AC,
     SPTOPO_FEEDFORWARD_RECURENT, 3, 37, 25},
    {"rate_more_targets_than_a_vector", NTYPE_SPIKING_RATE_RECEPTOR, NTYPE_SPIKING_DELAY_AC,
     SPTOPO_FULLY_CONNECTED_NO_RECURENT_OUTPUT, 17, 9, 40},
    {"plain_rate_one_update", NTYPE_SPIKING_RATE_RECEPTOR_NOREFRAC, NTYPE_SPIKING_RATE_AC,
     SPTOPO_NO_DIRECT_CONNECT_NO_RECURENT, 2, 1, 1},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NetworkCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const NetworkCase& c, std::ostream* os)
{
    *os << c.name;
}

const unsigned char SENSORS = 5;
const unsigned char OUTPUTS = 3;
const unsigned short CYCLES = 30;

// SetUp builds one network per case. RunAndCompare then runs it and a reference over a range of
// cycles, so a test can change the network between two ranges.
class SpikingReferenceTest : public ::testing::TestWithParam<NetworkCase>
{
protected:
    void SetUp() override
    {
        const NetworkCase& c = GetParam();
        // These settings are static and shared by all networks, so they are put in place before
        // the network is created and its storage is sized.
        SpikingNN::SetUpdatesPerCycle(c.updates);
        SpikingNN::SetOutputWindowLen(c.window);
        SpikingNN::SetBiasActivity(0.5f);
        factory.SetReceptorType(c.receptor);
        factory.SetOutputACType(c.converter);
        factory.SetTopologyType(c.topology);
        factory.SetInternalSize(c.internal);
        // Every threshold, time constant, strength and delay evolved, so
        // the neurons and synapses all differ; low thresholds, so that the
        // networks fire.
        GenomeLayout* layout = factory.GetGenomeLayout();
        layout->SetParameterEncodingSize(PARAM_NEURON, 1, 3);
        layout->SetAnalogParameterHighBound(PARAM_NEURON, 1, 0.4f);
        layout->SetParameterEncodingSize(PARAM_NEURON, 2, 3);
        layout->SetParameterEncodingSize(PARAM_SYNAPSE, 1, 3);
        layout->SetParameterEncodingSize(PARAM_SYNAPSE, 2, 3);
        layout->SetParameterEncodingSize(PARAM_SYNAPSE, 3, 3);
        // Seeded before the genome and the network are made, so that whatever they draw is the
        // same in every run.
        RandomTools::Init(11);
        Genome genome(factory.GetGenomeLength(), 0, 0);
        // If the cast fails, the assertion ends SetUp and GoogleTest skips the test's body, so the
        // tests can use net without checking it.
        net.reset(dynamic_cast<SpikingNN*>(factory.Create(&genome)));
        ASSERT_TRUE(net);
        // Room for all the cycles at once: the test that changes parameters runs cycles 0 to 14
        // and later 15 to 29 on the same record.
        net->AllocActivityStorage(CYCLES);
        // A generator of its own keeps the inputs independent of RandomTools, whose sequence is
        // reserved for the two runs compared.
        std::mt19937 draw(5);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        inputs.resize(CYCLES, std::vector<float>(SENSORS));
        for (auto& cycle : inputs)
            for (float& x : cycle)
                x = value(draw);
    }

    // Runs cycles first ... last - 1 on the network and on a reference taken
    // from the network's state now, with the same random sequence, and
    // expects the same outputs and spikes in them; returns the spikes of
    // the internal and output neurons.
    unsigned RunAndCompare(unsigned short first, unsigned short last, unsigned seed)
    {
        // Must come before the network runs: the reference starts from the state the network has
        // now, and afterwards that state would already be that of the last cycle.
        SpikingReference reference(*net);
        EXPECT_TRUE(reference.IsValid());
        // An ASSERT cannot be used in a function that returns a value. The 0 returned also fails
        // the callers' check for spikes.
        if (!reference.IsValid())
            return 0;
        RandomTools::Init(seed);
        std::vector<float> netOutputs;
        for (unsigned short c = first; c < last; ++c)
        {
            net->SetCurrentCycle(c);
            net->SetInput(inputs[c].data());
            net->Compute();
            for (unsigned k = 0; k < net->GetNumOutput(); ++k)
                netOutputs.push_back(net->GetOutputValue(k));
        }
        // The network has used up its sequence, so it starts over for the reference. The two agree
        // only if both take their random numbers in the same order.
        RandomTools::Init(seed);
        std::vector<float> refOutputs;
        for (unsigned short c = first; c < last; ++c)
        {
            reference.SetInput(inputs[c].data());
            reference.Compute(c);
            for (unsigned k = 0; k < reference.GetNumOutput(); ++k)
                refOutputs.push_back(reference.GetOutput(k));
        }
        // Compared exactly, without a tolerance, so even a different order of summing that rounds
        // differently can show up here.
        EXPECT_EQ(netOutputs, refOutputs);
        unsigned spikes = 0;
        // Neurons from this index on are compared too but not counted, since their spikes would
        // not show that any signal passed through a synapse.
        const unsigned synaptic = (unsigned)net->GetNumInternal() + net->GetNumAC();
        for (unsigned i = 0; i < net->GetSize(); ++i)
            for (unsigned short c = first; c < last; ++c)
            {
                const std::vector<unsigned> ofNet = SpikesOf(*net->GetSpikingNeuron(i), c);
                std::vector<unsigned> ofReference;
                for (unsigned short u = 0; u < SpikingNN::GetUpdatesPerCycle(); ++u)
                    if (reference.GetActivity(i, c, u))
                        ofReference.push_back(u);
                EXPECT_EQ(ofNet, ofReference) << "neuron " << i << " cycle " << c;
                if (i < synaptic)
                    spikes += (unsigned)ofNet.size();
            }
        return spikes;
    }

    // The order of the members matters. The factory takes the address of the context, which must
    // exist first, and destruction runs backwards, so the network goes before both and the
    // settings guard goes last.
    RestoreSpikingGlobals restore;
    NNTestContext context{SENSORS, OUTPUTS};
    SpikingNNFactory factory{&context};
    std::unique_ptr<SpikingNN> net;
    std::vector<std::vector<float>> inputs;
};

TEST_P(SpikingReferenceTest, GivesTheNetworksSpikesAndOutputs)
{
    // Two silent networks would agree on everything, so at least one spike is required for the
    // comparison to mean something.
    EXPECT_GT(RunAndCompare(0, CYCLES, 3), 0u) << "no internal or output neuron fired";
}

TEST_P(SpikingReferenceTest, StillDoesAfterParametersChangeBetweenCycles)
{
    // Half the cycles run first so that the change meets a network with past spikes and
    // potentials, which the second reference has to take over.
    RunAndCompare(0, CYCLES / 2, 3);
    // Change something of every kind the network copies into its synapse
    // table: strength, existence, delay, time constants, signs.
    for (unsigned i = 0; i < (unsigned)net->GetNumInternal() + net->GetNumAC(); ++i)
    {
        SpikingBase* neuron = net->GetSpikingNeuron(i);
        // The two conditions overlap on purpose of coverage: neuron 0 changes only its time
        // constant, 1 only its sign, 4 both and 3 neither.
        if (i % 2 == 0)
            neuron->SetMembraneTimeC(neuron->GetMembraneTimeC() + 1.5f);
        if (i % 3 == 1)
            neuron->SetSign((signed char)-neuron->GetSign());
        unsigned k = 0;
        // Incoming links of another type are skipped, and k counts only the spiking synapses. A
        // neuron with four or more of them therefore gets each kind of change.
        for (Synapse* s : neuron->GetIncoming())
            if (SpikingSynapse* synapse = dynamic_cast<SpikingSynapse*>(s))
            {
                switch (k++ % 4)
                {
                case 0:
                    // Moves the strength halfway towards 0.5, so 1 becomes 0.75 and 0 becomes
                    // 0.25; a strength in [0, 1] stays there.
                    synapse->SetStrength(synapse->GetStrength() * 0.5f + 0.25f);
                    break;
                case 1:
                    synapse->SetExistence(!synapse->GetExistence());
                    break;
                case 2:
                    // Wraps within 0 to 9, so 8 becomes 1. A delay in that range always changes.
                    synapse->SetDelay((unsigned char)((synapse->GetDelay() + 3) % 10));
                    break;
                default:
                    synapse->SetTimeC(synapse->GetTimeC() * 2.0f);
                    break;
                }
            }
    }
    // The new reference reads the changed parameters when it is built, whereas the network has to
    // pick them up by itself. A network still computing with old copies would differ here.
    EXPECT_GT(RunAndCompare(CYCLES / 2, CYCLES, 4), 0u) << "no internal or output neuron fired";
}

INSTANTIATE_TEST_SUITE_P(Cases, SpikingReferenceTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<NetworkCase>& info) { return info.param.name; });

TEST(SpikingSynapseTableTest, ATargetTheTableCannotCoverComputesTheSame)
{
    RestoreSpikingGlobals restore;
    NNTestContext context(6, 2);
    SpikingNNFactory factory(&context);
    factory.SetInternalSize(5);
    factory.GetGenomeLayout()->SetParameterEncodingSize(PARAM_SYNAPSE, 1, 3);
    factory.GetGenomeLayout()->SetParameterEncodingSize(PARAM_SYNAPSE, 2, 3);
    const unsigned short cycles = 20;
    // Seeding inside the lambda makes each call yield the same genome and network, so the two
    // differ only in what is added below. A failed cast returns null, which the assertion after
    // the calls catches.
    auto build = [&]() {
        RandomTools::Init(21);
        Genome genome(factory.GetGenomeLength(), 0, 0);
        std::unique_ptr<SpikingNN> net(dynamic_cast<SpikingNN*>(factory.Create(&genome)));
        if (net)
            net->AllocActivityStorage(cycles);
        return net;
    };
    auto covered = build();
    auto uncovered = build();
    ASSERT_TRUE(covered && uncovered);
    // A synapse from slot 0 after the others breaks the ascending order of
    // every target's synapses, so each target sums its own synapses; the
    // synapse does not exist and adds nothing.
    for (unsigned i = 0; i < (unsigned)uncovered->GetNumInternal() + uncovered->GetNumAC(); ++i)
    {
        // Every internal and output neuron gets one, including neuron 0, whose extra synapse comes
        // from itself.
        SpikingSynapse* extra = new SpikingSynapse(uncovered->GetNeuron(0), uncovered->GetNeuron((unsigned char)i));
        extra->SetExistence(false);
    }
    std::vector<float> input(6);
    unsigned spikes = 0;
    for (SpikingNN* net : {covered.get(), uncovered.get()})
    {
        // Both networks draw from the one shared generator, so they run one after the other, each
        // from the same seed; taking turns would give them different numbers.
        RandomTools::Init(8);
        for (unsigned short c = 0; c < cycles; ++c)
        {
            // A fixed pattern of the values 0, 0.25, 0.5, 0.75 and 1 that shifts by three places
            // each cycle: cycle 0 begins with 0, 0.25, 0.5 and cycle 1 with 0.75, 1, 0.
            for (unsigned k = 0; k < input.size(); ++k)
                input[k] = (float)((c * 3 + k) % 5) / 4.0f;
            net->SetCurrentCycle(c);
            net->SetInput(input.data());
            net->Compute();
        }
    }
    for (unsigned i = 0; i < covered->GetSize(); ++i)
        for (unsigned short c = 0; c < cycles; ++c)
        {
            EXPECT_EQ(SpikesOf(*covered->GetSpikingNeuron(i), c), SpikesOf(*uncovered->GetSpikingNeuron(i), c))
                << "neuron " << i << " cycle " << c;
            // Counted on one network only, which is enough because the line above requires the
            // other to have the same spikes.
            if (i < covered->GetNumInternal())
                spikes += (unsigned)SpikesOf(*covered->GetSpikingNeuron(i), c).size();
        }
    EXPECT_GT(spikes, 0u) << "no internal neuron fired";
}

} // namespace
