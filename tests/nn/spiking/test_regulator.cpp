// The threshold regulator on factory-built networks: the filtered mean of
// spiking internal neurons, the report and slider synchronisation at cycle
// 1, the scaling of the internal thresholds from cycle 2 on, the slider
// values taken while a run goes on, and what carries over between networks.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "nn/nntestcontext.h"
#include "nn/perceptron/genomebits.h"
#include "nn/spiking/spikingnn.h"
#include "nn/spiking/spikingnnfactory.h"
#include "nn/spiking/thresholdregulator.h"
#include "spikingtesthelpers.h"
#include "support/capturestatus.h"
#include "utils/randomtools.h"

namespace
{

// Networks of `internal` internal neurons and 2 outputs on one sensor. With
// all genes 1 every neuron fires every second update from update 1 on (see
// the driven network of the network tests); with all genes 0 no synapse
// carries anything and nothing fires.
class RegulatorTest : public ::testing::Test
{
protected:
    RegulatorTest() : mContext(1, 2), mFactory(&mContext)
    {
        SpikingNN::SetBiasActivity(1.0f);
        SpikingNN::SetUpdatesPerCycle(20);
        RandomTools::Init(11);
        mFactory.SetReceptorType(NTYPE_SPIKING_RATE_RECEPTOR_NOREFRAC);
        GenomeLayout* layout = mFactory.GetGenomeLayout();
        layout->SetParameterDefaultValue(PARAM_NEURON, 2, 10.0f); // MembraneTimeC
        layout->SetParameterDefaultValue(PARAM_SYNAPSE, 2, 0.0f); // Delay
        layout->SetParameterDefaultValue(PARAM_SYNAPSE, 3, 1.0f); // TimeC
    }

    std::unique_ptr<SpikingNN> Network(unsigned char internal, unsigned char bit)
    {
        mFactory.SetInternalSize(internal);
        // The driven network needs thresholds of 0; the silent one the usual.
        mFactory.GetGenomeLayout()->SetParameterDefaultValue(PARAM_NEURON, 1, bit ? 0.0f : 0.5f);
        auto genome = UniformGenome(mFactory.GetGenomeLength(), bit);
        std::unique_ptr<SpikingNN> net(dynamic_cast<SpikingNN*>(mFactory.Create(genome.get())));
        EXPECT_TRUE(net);
        if (net)
            net->AllocActivityStorage(10);
        return net;
    }

    ThresholdRegulator* UseRegulator()
    {
        mFactory.SetRegulatorType(REGULATOR_THRESHOLD);
        return dynamic_cast<ThresholdRegulator*>(mFactory.GetRegulator());
    }

    static void Cycle(SpikingNN& net, unsigned short cycle)
    {
        float input = 1.0f;
        net.SetCurrentCycle(cycle);
        net.SetInput(&input);
        net.Compute();
    }

    static std::vector<float> Thresholds(SpikingNN& net)
    {
        std::vector<float> t;
        for (unsigned i = 0; i < net.GetSize(); ++i)
            t.push_back(net.GetSpikingNeuron(i)->GetThreshold());
        return t;
    }

    RestoreSpikingGlobals mRestore;
    NNTestContext mContext;
    SpikingNNFactory mFactory;
};

TEST_F(RegulatorTest, TheFactoryAttachesItsRegulatorAndRecordsTheThresholds)
{
    ThresholdRegulator* regulator = UseRegulator();
    ASSERT_TRUE(regulator);
    EXPECT_EQ(REGULATOR_THRESHOLD, regulator->GetType());
    EXPECT_EQ(REGULATOR_THRESHOLD, mFactory.GetRegulatorType());
    auto net = Network(3, 0);
    ASSERT_TRUE(net);
    EXPECT_EQ(regulator, net->GetRegulator());
    EXPECT_EQ(Thresholds(*net), regulator->GetStandardThresholds());
    EXPECT_EQ(net->GetSize(), regulator->GetStandardThresholds().size());
}

TEST_F(RegulatorTest, TheMeanFiltersTheSpikingInternalNeuronsOfEveryUpdate)
{
    ThresholdRegulator* regulator = UseRegulator();
    auto net = Network(4, 1);
    ASSERT_TRUE(net);
    Cycle(*net, 0);
    // Four internal neurons fire at the odd updates: n is 4 there, 0 at the
    // even ones. The outputs fire too but are not counted.
    float mean = 1.0f;
    for (int u = 0; u < 20; ++u)
        mean = mean * (1.0f - 0.006f) + (u % 2 == 1 ? 4.0f : 0.0f) * 0.006f;
    EXPECT_NEAR(mean, regulator->GetMean(), 1e-6);
    EXPECT_EQ(4, regulator->GetNumNeuronsToRegulate());

    // Silent internal neurons: the mean only decays.
    auto silent = Network(4, 0);
    const float before = regulator->GetMean();
    Cycle(*silent, 0);
    EXPECT_NEAR(before * std::pow(0.994f, 20.0f), regulator->GetMean(), 1e-6);
}

TEST_F(RegulatorTest, CycleOneReportsAndSynchronisesCycleTwoScales)
{
    ThresholdRegulator* regulator = UseRegulator();
    regulator->GetSliders().SetIdealMeanPercent(50);
    auto net = Network(4, 0);
    ASSERT_TRUE(net);
    const std::vector<float> standard = Thresholds(*net);
    CaptureStatus status;

    Cycle(*net, 0);
    EXPECT_EQ(standard, Thresholds(*net));
    EXPECT_TRUE(status.Lines().empty()) << status.Dump();

    Cycle(*net, 1);
    EXPECT_EQ(standard, Thresholds(*net));
    const std::vector<wxString> expected = {wxString::Format("Current Mean is %f", (double)regulator->GetMean()),
                                            "IdealMean set to 50% ( = 1.000000 )", "coeffKP set to 5.000000",
                                            "coeffKI set to 0.100000"};
    EXPECT_EQ(expected, status.Lines());
    // Half of the highest possible mean of 4 neurons (2 per update).
    EXPECT_EQ(1.0f, regulator->GetIdealMean());
    EXPECT_EQ(5.0f, regulator->GetCoeffKP());
    EXPECT_FLOAT_EQ(0.1f, regulator->GetCoeffKI());
    EXPECT_EQ(0.0f, regulator->GetSumError());

    status.Clear();
    Cycle(*net, 2);
    // Nothing moved: no status line.
    EXPECT_TRUE(status.Lines().empty()) << status.Dump();
    const float error = 1.0f - regulator->GetMean();
    EXPECT_FLOAT_EQ(error, regulator->GetSumError());
    const float factor = std::max(0.0f, 1.0f - 5.0f * error - 0.1f * error);
    const std::vector<float> now = Thresholds(*net);
    for (unsigned q = 0; q < now.size(); ++q)
    {
        // Internal neurons 0 ... 3 scaled, the others untouched.
        if (q < 4)
            EXPECT_FLOAT_EQ(standard[q] * factor, now[q]) << "neuron " << q;
        else
            EXPECT_EQ(standard[q], now[q]) << "neuron " << q;
    }
}

TEST_F(RegulatorTest, ThresholdsFallToZeroBelowTheTargetAndRiseAboveIt)
{
    ThresholdRegulator* regulator = UseRegulator();
    // A target far above a silent network's activity, and a strong integral.
    regulator->GetSliders().SetIdealMeanPercent(100);
    regulator->GetSliders().SetKP(0);
    regulator->GetSliders().SetKI(100);
    auto silent = Network(2, 0);
    ASSERT_TRUE(silent);
    for (unsigned short c = 0; c < 6; ++c)
        Cycle(*silent, c);
    EXPECT_GT(regulator->GetSumError(), 1.0f);
    EXPECT_EQ(0.0f, silent->GetSpikingNeuron(0)->GetThreshold());
    EXPECT_EQ(0.0f, silent->GetSpikingNeuron(1)->GetThreshold());

    // No target at all and an active network: the thresholds rise above
    // their decoded values (here 0.5 each, set on the neurons).
    ThresholdRegulator* second = UseRegulator();
    ASSERT_NE(nullptr, second);
    second->GetSliders().SetIdealMeanPercent(0);
    auto active = Network(2, 1);
    ASSERT_TRUE(active);
    for (unsigned i = 0; i < 2; ++i)
        active->GetSpikingNeuron(i)->SetThreshold(0.5f);
    second->Init(active.get());
    for (unsigned short c = 0; c < 3; ++c)
        Cycle(*active, c);
    EXPECT_GT(active->GetSpikingNeuron(0)->GetThreshold(), 0.5f);
    EXPECT_GT(active->GetSpikingNeuron(1)->GetThreshold(), 0.5f);
}

TEST_F(RegulatorTest, ASliderMovedDuringTheRunIsTakenAtTheNextCycle)
{
    ThresholdRegulator* regulator = UseRegulator();
    auto net = Network(4, 0);
    ASSERT_TRUE(net);
    Cycle(*net, 0);
    Cycle(*net, 1);
    EXPECT_EQ(5.0f, regulator->GetCoeffKP());
    EXPECT_FLOAT_EQ(0.375f * 4, regulator->GetIdealMean());
    CaptureStatus status;
    regulator->GetSliders().SetKP(25);
    Cycle(*net, 2);
    EXPECT_EQ(2.5f, regulator->GetCoeffKP());
    EXPECT_EQ((std::vector<wxString>{"coeffKP set to 2.500000"}), status.Lines());
    status.Clear();
    regulator->GetSliders().SetIdealMeanPercent(20);
    regulator->GetSliders().SetKI(3);
    Cycle(*net, 3);
    EXPECT_EQ((std::vector<wxString>{"IdealMean set to 20% ( = 0.400000 )", "coeffKI set to 0.030000"}),
              status.Lines());
}

TEST_F(RegulatorTest, WithoutInternalNeuronsNothingIsRegulated)
{
    ThresholdRegulator* regulator = UseRegulator();
    auto net = Network(0, 1);
    ASSERT_TRUE(net);
    const std::vector<float> standard = Thresholds(*net);
    CaptureStatus status;
    for (unsigned short c = 0; c < 4; ++c)
        Cycle(*net, c);
    EXPECT_EQ(standard, Thresholds(*net));
    EXPECT_EQ(0, regulator->GetNumNeuronsToRegulate());
    EXPECT_NEAR(std::pow(0.994f, 80.0f), regulator->GetMean(), 1e-5);
    // The report, but no synchronisation (it would divide by zero).
    ASSERT_EQ(1u, status.Lines().size()) << status.Dump();
    EXPECT_TRUE(status.Lines()[0].StartsWith("Current Mean is "));
}

TEST_F(RegulatorTest, ANewNetworkIsRecordedAnewButTheMeanAndIntegralCarryOver)
{
    ThresholdRegulator* regulator = UseRegulator();
    auto first = Network(3, 0);
    ASSERT_TRUE(first);
    for (unsigned short c = 0; c < 4; ++c)
        Cycle(*first, c);
    const float mean = regulator->GetMean();
    const float sum = regulator->GetSumError();
    EXPECT_NE(0.0f, sum);

    mFactory.GetGenomeLayout()->SetParameterEncodingSize(PARAM_NEURON, 1, 0);
    mFactory.GetGenomeLayout()->SetParameterDefaultValue(PARAM_NEURON, 1, 0.75f);
    auto genome = UniformGenome(mFactory.GetGenomeLength(), 0);
    std::unique_ptr<SpikingNN> second(dynamic_cast<SpikingNN*>(mFactory.Create(genome.get())));
    ASSERT_TRUE(second);
    EXPECT_EQ(0.75f, regulator->GetStandardThresholds()[0]);
    EXPECT_EQ(mean, regulator->GetMean());
    EXPECT_EQ(sum, regulator->GetSumError());
}

} // namespace
