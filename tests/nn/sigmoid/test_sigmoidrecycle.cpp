// A network the evaluation hands back is built again for the next genome:
// whatever the last individual (or its experiment) did to it, the result
// must be the network a new one would be.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ga/genome.h"
#include "nn/nntestcontext.h"
#include "nn/paramids.h"
#include "nn/sigmoid/sigmoidtesthelpers.h"
#include "nn/synapse.h"
#include "utils/randomtools.h"

namespace
{

const unsigned short CYCLES = 6;

// Runs `net` for CYCLES cycles on inputs that change every cycle and
// returns every output and every neuron's recorded activity.
std::vector<float> Trace(SigmoidNN& net, unsigned inputs)
{
    net.AllocActivityStorage(CYCLES);
    std::vector<float> trace;
    for (unsigned short cycle = 0; cycle < CYCLES; ++cycle)
    {
        std::vector<float> input(inputs);
        for (unsigned k = 0; k < inputs; ++k)
            input[k] = (float)((cycle + 1) * (k + 2) % 5) / 4.0f;
        net.SetCurrentCycle(cycle);
        net.SetInput(input.data());
        net.Compute();
        for (unsigned o = 0; o < net.GetNumOutput(); ++o)
            trace.push_back(net.GetOutputValue((unsigned char)o));
    }
    for (unsigned i = 0; i < net.GetSize(); ++i)
        for (unsigned short cycle = 0; cycle < CYCLES; ++cycle)
            trace.push_back(net.GetSigmoidNeuron(i)->GetActivity(cycle));
    return trace;
}

// What an experiment may do to the network it drives: parameters set,
// synapses switched off and weakened, neurons made inhibitory.
void Disturb(SigmoidNN& net)
{
    net.SetParameter(PARAMID_SYNAPSE_STRENGTH, 3.0f);
    for (unsigned i = 0; i < net.GetNumNeurons(); ++i)
    {
        SigmoidNeuron* neuron = net.GetSigmoidNeuron(i);
        neuron->SetInhibitory();
        neuron->SetAlpha(7.0f);
        neuron->SetParameter(PARAMID_SYNAPSE_STRENGTH, 1.0f);
        for (Synapse* synapse : neuron->GetIncoming())
        {
            synapse->SetParameter(PARAMID_SYNAPSE_EXISTENCE, 0.0f);
            synapse->SetStrength(0.25f);
        }
    }
}

struct RecycleCase
{
    const char* name;
    SigmoidSettings settings;
    // Whether the handed-back network can be used again (no existence
    // genes: every genome gives the same synapses).
    bool reused;
};

SigmoidSettings With(unsigned char internal, bool recurrent, unsigned char alpha, unsigned char sign,
                     unsigned char exist)
{
    SigmoidSettings s;
    s.internal = internal;
    s.recurrent = recurrent;
    s.alphaBits = alpha;
    s.signBits = sign;
    s.existBits = exist;
    s.strengthBits = 5;
    s.range = 6;
    return s;
}

void PrintTo(const RecycleCase& c, std::ostream* os)
{
    *os << c.name;
}

class SigmoidRecycleTest : public ::testing::TestWithParam<RecycleCase>
{
};

TEST_P(SigmoidRecycleTest, ANetworkBuiltInAHandedBackOneIsANewOne)
{
    const RecycleCase& c = GetParam();
    NNTestContext context(3, 2);
    SigmoidNNFactory recycling(&context);
    SigmoidNNFactory fresh(&context);
    c.settings.ApplyTo(recycling);
    c.settings.ApplyTo(fresh);
    const unsigned short length = recycling.GetGenomeLength();
    ASSERT_GT(length, 0);

    RandomTools::Init(5);
    // The network handed back last (the factory owns it).
    const SigmoidNN* handedBack = nullptr;
    for (int individual = 0; individual < 8; ++individual)
    {
        SCOPED_TRACE(individual);
        Genome genome(length, 0, (short)individual);
        std::unique_ptr<SigmoidNN> built = CreateSigmoid(recycling, &genome);
        std::unique_ptr<SigmoidNN> expected = CreateSigmoid(fresh, &genome);
        ASSERT_TRUE(built && expected);
        if (handedBack && c.reused)
        {
            EXPECT_EQ(handedBack, built.get()) << "a new network was allocated";
        }
        EXPECT_EQ(Trace(*expected, 3), Trace(*built, 3));
        for (unsigned i = 0; i < built->GetNumNeurons(); ++i)
        {
            EXPECT_EQ(expected->GetSigmoidNeuron(i)->GetInhibitory(), built->GetSigmoidNeuron(i)->GetInhibitory());
            EXPECT_EQ(0.0f, built->GetSigmoidNeuron(i)->GetParameter(PARAMID_SYNAPSE_STRENGTH));
        }
        EXPECT_EQ(0.0f, built->GetParameter(PARAMID_SYNAPSE_STRENGTH));

        Disturb(*built);
        handedBack = built.get();
        recycling.Recycle(built.release());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SigmoidRecycleTest,
    ::testing::Values(RecycleCase{"strengthsOnly", With(0, true, 0, 0, 0), true},
                      RecycleCase{"hiddenAlphaAndSign", With(2, true, 3, 1, 0), true},
                      RecycleCase{"feedForward", With(2, false, 0, 1, 0), true},
                      RecycleCase{"existenceGenes", With(2, true, 3, 1, 1), false}),
    [](const ::testing::TestParamInfo<RecycleCase>& info) { return std::string(info.param.name); });

// A network handed back under other settings (another experiment's inputs,
// other neurons) is not the shape to build in: a new one is built.
TEST(SigmoidRecycleTest, OtherSettingsGetANewNetwork)
{
    NNTestContext context(3, 2);
    SigmoidNNFactory factory(&context);
    With(1, true, 0, 0, 0).ApplyTo(factory);
    RandomTools::Init(9);
    Genome first(factory.GetGenomeLength(), 0, 0);
    factory.Recycle(factory.Create(&first));

    const struct
    {
        const char* change;
        void (*apply)(NNTestContext&, SigmoidNNFactory&);
    } changes[] = {
        {"inputs", [](NNTestContext& c, SigmoidNNFactory&) { c.SetCounts(4, 2); }},
        {"internal", [](NNTestContext&, SigmoidNNFactory& f) { f.SetNumInternal(3); }},
        {"wiring", [](NNTestContext&, SigmoidNNFactory& f) { f.SetRecurrent(false); }},
        {"range", [](NNTestContext&, SigmoidNNFactory& f) { f.SetStrengthRange(9); }},
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.change);
        change.apply(context, factory);
        SigmoidNNFactory fresh(&context);
        SigmoidSettings settings = With(factory.GetNumInternal(), factory.GetRecurrent(), 0, 0, 0);
        settings.range = factory.GetStrengthRange();
        settings.ApplyTo(fresh);
        Genome genome(factory.GetGenomeLength(), 0, 1);
        std::unique_ptr<SigmoidNN> built = CreateSigmoid(factory, &genome);
        std::unique_ptr<SigmoidNN> expected = CreateSigmoid(fresh, &genome);
        ASSERT_TRUE(built && expected);
        EXPECT_EQ(expected->GetSize(), built->GetSize());
        EXPECT_EQ(Trace(*expected, context.GetNumSensorNeurons()), Trace(*built, context.GetNumSensorNeurons()));
        factory.Recycle(built.release());
    }
}

} // namespace
