// The emulated board sigmoid network as the evaluation uses it: its shape,
// inputs and outputs, the activity record and its file, and the emulation
// against an independent computation for random genomes and inputs.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ga/genome.h"
#include "nn/nntestcontext.h"
#include "nn/perceptron/genomebits.h"
#include "nn/picsigmoid/picsigmnn.h"
#include "nn/picsigmoid/picsigmnnfactory.h"
#include "snnreference.h"
#include "support/tempdir.h"

namespace
{
// The four genes of a weight -7 ... +7.
void SetWeightGenes(std::vector<unsigned char>& genes, int neuron, int input, int weight)
{
    // A neuron has 9 weights of 4 genes each, so neuron 1, input 2 starts at gene 4 * (9 + 2) =
    // 44, and +7 writes 1, 1, 1, 0 there. Inputs 0 and 1 are the neurons, 2 to 7 the sensors, 8
    // the bias. A magnitude above 7 would lose its higher bits.
    const int magnitude = weight < 0 ? -weight : weight;
    unsigned char* g = genes.data() + 4 * (9 * neuron + input);
    g[0] = magnitude & 1;
    g[1] = (magnitude >> 1) & 1;
    g[2] = (magnitude >> 2) & 1;
    g[3] = weight < 0 ? 1 : 0;
}

// Goes through the factory, so the tests that use it also cover the packing of the genes. The
// context, factory and genome end with this call, while the network lives on with the caller. If
// the factory refuses, the result is null, which is why callers assert on the pointer before using
// it.
std::unique_ptr<PicSigmNN> Build(const std::vector<unsigned char>& genes, unsigned char outputs,
                                 unsigned char inputs = 6)
{
    NNTestContext context(inputs, outputs);
    PicSigmNNFactory factory(&context);
    std::unique_ptr<Genome> genome = GenomeOf(genes);
    return std::unique_ptr<PicSigmNN>(static_cast<PicSigmNN*>(factory.Create(genome.get())));
}
} // namespace

TEST(PicSigmNNTest, Shape)
{
    struct Case
    {
        unsigned char asked, outputs, internal;
    };
    // Neurons that are not outputs count as internal, so the two numbers add up to 2 in each row.
    // Asking for 5 gives 2: the constructor limits the number, whereas the factory refuses to
    // build with more than 2.
    const Case cases[] = {{0, 0, 2}, {1, 1, 1}, {2, 2, 0}, {5, 2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE((int)c.asked);
        PicSigmNN network(c.asked);
        EXPECT_EQ(c.outputs, network.GetNumOutput());
        EXPECT_EQ(c.internal, network.GetNumInternal());
        EXPECT_EQ(0, network.GetSize());
        // One byte for each of the 2 x 9 weights.
        EXPECT_EQ(18, network.GetEmbeddedGenomeBufferSize());
        ASSERT_NE(nullptr, network.GetEmbeddedGenomeBuffer());
    }
}

TEST(PicSigmNNTest, SixInputsBecomeSensorBytesByTruncationWrappingModulo256)
{
    PicSigmNN network(1);
    // A seventh value must not be read; the conversion is that of every
    // embedded network (tested with the spiking one).
    std::vector<float> input = {0.0f, 1.0f, 0.5f, 1.5f, -0.5f, 0.004f, 1.0f};
    network.SetInput(input.data());
    // Each value is multiplied by 255, cut towards zero and reduced to its low 8 bits: 0.5 gives
    // 127.5 and so 127, 1.5 gives 382 - 256 = 126, and -0.5 gives -127, which wraps to 129.
    const int expected[] = {0, 255, 127, 126, 129, 1};
    for (unsigned char s = 0; s < 6; ++s)
        EXPECT_EQ(expected[s], network.GetBoard().GetSensorValue(s)) << "sensor " << (int)s;
    // A null array sets the sensors to 0 instead of leaving the bytes of the previous input in
    // place.
    network.SetInput(nullptr);
    for (unsigned char s = 0; s < 6; ++s)
        EXPECT_EQ(0, network.GetBoard().GetSensorValue(s)) << "without an array, sensor " << (int)s;
}

TEST(PicSigmNNTest, OutputsAreTheLastNeuronsActivationsOver255)
{
    // All weights 0: s = 0, activation 128.
    std::unique_ptr<PicSigmNN> network = Build(std::vector<unsigned char>(72, 0), 2);
    ASSERT_NE(nullptr, network);
    std::vector<float> input(6, 1.0f);
    network->SetInput(input.data());
    network->Compute();
    // 255 / 2 = 127.5 rounds up to 128, so a zero sum puts an output slightly above 0.5, here with
    // every sensor at 255.
    EXPECT_FLOAT_EQ(128 / 255.0f, network->GetOutputValue(0));
    EXPECT_FLOAT_EQ(128 / 255.0f, network->GetOutputValue(1));

    // One output: neuron 1. Sensor 0 at 255 with +7 gives the sum 1785.
    std::vector<unsigned char> genes(72, 0);
    SetWeightGenes(genes, 1, 2, 7);
    network = Build(genes, 1);
    ASSERT_NE(nullptr, network);
    input.assign(6, 0.0f);
    input[0] = 1.0f;
    network->SetInput(input.data());
    network->Compute();
    EXPECT_EQ(1, network->GetNumOutput());
    // Output k is neuron 2 - outputs + k, so a single output reads neuron 1. 1785 / 32 is cut to
    // 55, whose sigmoid is 238, giving about 0.933.
    EXPECT_FLOAT_EQ(SnnReference::Activation(1785) / 255.0f, network->GetOutputValue(0));
    EXPECT_EQ(128, network->GetBoard().GetMemPot(0)) << "the internal neuron";
}

TEST(PicSigmNNTest, ActivityIsRecordedOnlyWithinItsStorageAndSavedAsLines)
{
    std::vector<unsigned char> genes(72, 0);
    SetWeightGenes(genes, 0, 2, 7); // neuron 0 hears sensor 0
    std::unique_ptr<PicSigmNN> network = Build(genes, 1);
    ASSERT_NE(nullptr, network);
    // Room for cycles 0 and 1, one fewer than the loop below runs, so that the last cycle falls
    // outside the record.
    network->AllocActivityStorage(2);
    std::vector<float> input = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f};
    for (unsigned short c = 0; c < 3; ++c)
    {
        // The cycle number picks the slot that Compute records into, so it has to be set before
        // Compute.
        network->SetCurrentCycle(c);
        network->SetInput(input.data());
        network->Compute(); // cycle 2 is computed but not recorded
    }
    const float active = SnnReference::Activation(1785) / 255.0f;
    // Units are numbered like a neuron's inputs: neurons 0 and 1, then sensors 0 to 5 as units 2
    // to 7. All of them are stored on the scale 0 to 1.
    EXPECT_FLOAT_EQ(active, network->GetActivity(0, 1));
    EXPECT_FLOAT_EQ(128 / 255.0f, network->GetActivity(1, 1));
    EXPECT_FLOAT_EQ(1.0f, network->GetActivity(2, 0)) << "sensor 0";
    EXPECT_FLOAT_EQ(127 / 255.0f, network->GetActivity(7, 1)) << "sensor 5";
    EXPECT_FLOAT_EQ(-1.0f, network->GetActivity(PicSigmNN::BIAS_UNIT, 1)) << "the bias";
    EXPECT_FLOAT_EQ(0.0f, network->GetActivity(0, 2)) << "beyond the storage";

    TempDir dir;
    wxString path = dir.File("neural00.log");
    network->SetCurrentCycle(2);
    ASSERT_EQ(0, network->SaveActivity(path));
    const std::string text = TempDir::Read(path);
    char neuron0[80];
    std::snprintf(neuron0, sizeof neuron0, "0 0 %f\n0 1 %f\n", active, active);
    // Comparing the position with 0 demands that the file begins with this text, not just that it
    // contains it. Lines are grouped by unit, with the cycles in ascending order inside each
    // group.
    EXPECT_EQ(0u, text.find(std::string("neuron's_number number_of_cycle Neural_activity_of_SpikingNN\n") + neuron0 +
                            "1 0 0.501961\n1 1 0.501961\n2 0 1.000000\n2 1 1.000000\n3 0 0.000000\n"))
        << text;
    // Input 0.5 became the byte 127, and 127 / 255 prints as 0.498039. The blank line after the
    // end mark accounts for the last 1 in the line count below.
    const std::string tail = "7 0 0.498039\n7 1 0.498039\nEnd of log\n\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(tail, text.substr(text.size() - tail.size())) << "the bias is not written";
    // 8 units x 2 cycles, one line each, plus the legend and the end.
    EXPECT_EQ(1 + 16 + 1 + 1, std::count(text.begin(), text.end(), '\n'));
}

TEST(PicSigmNNTest, ANewBufferChangesTheWeightsButKeepsTheActivations)
{
    std::vector<unsigned char> genes(72, 0);
    SetWeightGenes(genes, 1, 2, 7);
    std::unique_ptr<PicSigmNN> network = Build(genes, 2);
    ASSERT_NE(nullptr, network);
    std::vector<float> input(6, 1.0f);
    network->SetInput(input.data());
    network->Compute();
    const unsigned char before = network->GetBoard().GetMemPot(1);
    // 128 is what a zero sum gives. With that value a kept activation could not be told from one
    // recomputed with empty weights.
    ASSERT_NE(128, before);

    // Neuron 0 now hears neuron 1 with -3: its next value shows neuron 1's
    // kept activation.
    unsigned char buffer[18] = {};
    // 0x0B is binary 1011: magnitude 3 in the low three bits, sign in bit 3, so -3. Index 1 is
    // neuron 0's weight from neuron 1.
    buffer[1] = 0x0B;
    network->SetEmbeddedGenomeBuffer(buffer);
    EXPECT_EQ(0x0B, network->GetEmbeddedGenomeBuffer()[1]);
    EXPECT_EQ(-3, network->GetConn(0, 1));
    EXPECT_EQ(before, network->GetBoard().GetMemPot(1));
    network->Compute();
    // Neuron 1 stood at 238, so the sum is -714, which is cut to -22 after the division by 32 and
    // gives 66. Had the new buffer reset the activations to 0, the result would be 128.
    EXPECT_EQ(SnnReference::Activation(-3 * before), network->GetBoard().GetMemPot(0));
}

TEST(PicSigmNNTest, EmulationAgreesWithAnIndependentComputation)
{
    // The fixed seed makes a failing trial repeatable with the same standard library.
    std::mt19937 random(20261222);
    const int cycles = 200;
    int saturated = 0;
    std::set<int> activationsSeen;
    for (int trial = 0; trial < 60; ++trial)
    {
        SCOPED_TRACE(trial);
        // Every third trial draws few one-genes, which gives many zero and small weights; the
        // others draw ones and zeros evenly.
        std::bernoulli_distribution gene(trial % 3 == 0 ? 0.2 : 0.5);
        std::vector<unsigned char> genes(PicSigmNNFactory::GENOME_LENGTH);
        for (unsigned char& g : genes)
            g = gene(random) ? 1 : 0;
        // Output counts repeat every 3 trials and input counts every 4, so each pairing of the two
        // turns up within 12 trials.
        const unsigned char outputs = (unsigned char)(trial % 3);
        // Experiments with more inputs than 6 give the network their first 6.
        const unsigned char inputs = (unsigned char)(trial % 4 == 0 ? 9 : 6);
        std::unique_ptr<PicSigmNN> network = Build(genes, outputs, inputs);
        ASSERT_NE(nullptr, network);
        network->AllocActivityStorage(cycles);
        SnnReference reference(genes);
        // Weights are compared before any step, so a decoding error shows up here and not as a
        // wrong activation later.
        for (int n = 0; n < 2; ++n)
            for (int k = 0; k < 9; ++k)
                ASSERT_EQ(reference.GetWeight(n, k), network->GetConn((unsigned char)n, (unsigned char)k));

        // Inputs mostly in [0, 1], some beyond it (they wrap).
        std::uniform_real_distribution<float> value(-0.2f, 1.2f);
        std::vector<float> input(inputs);
        for (unsigned short c = 0; c < cycles; ++c)
        {
            std::array<int, 6> sensors;
            for (int s = 0; s < inputs; ++s)
                input[s] = value(random);
            // The reference gets its sensor bytes from this separate conversion: -0.1 becomes -25
            // and wraps to 231, 1.1 becomes 280 and wraps to 24.
            for (int s = 0; s < 6; ++s)
                sensors[s] = (int)(long long)(input[s] * 255.0f) & 0xFF;
            network->SetCurrentCycle(c);
            network->SetInput(input.data());
            network->Compute();
            // Exactly one reference step per Compute. Both sides feed their activations back, so a
            // skipped or doubled step would put them out of phase for the following cycles.
            const std::array<int, 2> sums = reference.Step(sensors);
            for (int n = 0; n < 2; ++n)
            {
                // The same bounds as in SnnReference::Activation. Sums beyond them bypass the
                // sigmoid and give 0 or 255 directly.
                const bool limited = sums[n] > 4064 || sums[n] < -4096;
                saturated += limited;
                activationsSeen.insert(reference.GetActivation(n));
                ASSERT_FLOAT_EQ(reference.GetActivation(n) / 255.0f, network->GetActivity(n, c))
                    << "neuron " << n << " cycle " << c << " sum " << sums[n];
            }
            // With 0 outputs the loop does not run, with 1 it reads neuron 1, with 2 it reads both
            // in order.
            for (int k = 0; k < outputs; ++k)
                ASSERT_FLOAT_EQ(reference.GetActivation(2 - outputs + k) / 255.0f, network->GetOutputValue(k))
                    << "output " << k;
        }
    }
    // Both ways to an activation must have been taken: the limits often,
    // and most of the 145 values an activation can take (143 in the table,
    // 0 and 255).
    EXPECT_GT(saturated, 300);
    EXPECT_GT(activationsSeen.size(), 120u);
}
