// The emulated board network as the evaluation uses it: input conversion,
// outputs, the activity record and its file, and the emulation against an
// independent computation for random genomes and inputs.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/file.h>

#include "ga/genome.h"
#include "nn/nntestcontext.h"
#include "nn/perceptron/genomebits.h"
#include "nn/picspiking/picnn.h"
#include "nn/picspiking/picnnfactory.h"
#include "picreference.h"
#include "support/tempdir.h"

namespace
{
// Genes of a network whose neurons are fed only by the sensors listed per
// neuron; signs all excitatory.
std::vector<unsigned char> SensorWiring(const std::vector<std::vector<int>>& sensorsOfNeuron)
{
    // Start from all zeros, so neurons without listed sensors have no connections and no neuron
    // hears another.
    std::vector<unsigned char> genes(PicNNFactory::GENOME_LENGTH, 0);
    for (int n = 0; n < 8; ++n)
    {
        // Each neuron owns a block of 41 genes: its sign, 8 neuron connections, then 32 sensor
        // connections from offset 9. Sensor 3 of neuron 2 is gene 82 + 9 + 3 = 94.
        genes[41 * n] = 1;
        // The list may be shorter than 8; the remaining neurons then get a sign but no sensors.
        if (n < (int)sensorsOfNeuron.size())
            for (int s : sensorsOfNeuron[n])
                genes[41 * n + 9 + s] = 1;
    }
    return genes;
}

// Sends the genes through the real factory with 32 inputs. The context, factory and genome die on
// return while the caller goes on using the network. The cast is unchecked, but a refused build
// stays null through it, hence the ASSERT_NE after each call.
std::unique_ptr<PicNN> Build(const std::vector<unsigned char>& genes, unsigned char outputs)
{
    NNTestContext context(32, outputs);
    PicNNFactory factory(&context);
    std::unique_ptr<Genome> genome = GenomeOf(genes);
    return std::unique_ptr<PicNN>(static_cast<PicNN*>(factory.Create(genome.get())));
}
} // namespace

TEST(PicNNTest, Shape)
{
    // The eight neurons are split between outputs and internal ones, so the two counts add up to 8
    // for every valid number of outputs.
    for (unsigned char outputs = 0; outputs <= 8; ++outputs)
    {
        PicNN network(outputs);
        EXPECT_EQ(outputs, network.GetNumOutput());
        EXPECT_EQ(8 - outputs, network.GetNumInternal());
        EXPECT_EQ(0, network.GetSize());
        EXPECT_EQ(41, network.GetEmbeddedGenomeBufferSize());
        ASSERT_NE(nullptr, network.GetEmbeddedGenomeBuffer());
    }
    // Twelve outputs are clamped to 8; otherwise the internal count would come out as 8 - 12 = -4.
    PicNN tooMany(12);
    EXPECT_EQ(8, tooMany.GetNumOutput());
    EXPECT_EQ(0, tooMany.GetNumInternal());
}

TEST(PicNNTest, InputsBecomeSensorValuesByTruncationWrappingModulo256)
{
    struct Case
    {
        float input;
        int value;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The input is multiplied by 255, truncated towards zero and reduced modulo 256. 1.5 gives
    // 382.5, then 382, then 126; -0.5 gives -127.5, then -127, then 129. NaN, the infinities and
    // 1e30 do not fit an int, where a plain C++ cast is undefined, so the table pins them to 0.
    const Case cases[] = {{0.0f, 0},   {1.0f, 255},   {0.5f, 127},  {0.0039f, 0}, {0.004f, 1},
                          {1.5f, 126}, {-0.5f, 129},  {2.0f, 254},  {-1.0f, 1},   {nan, 0},
                          {inf, 0},    {-inf, 0},     {1e30f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.value, PicNN::InputToSensorValue(c.input)) << c.input;

    // Input 0.5 gives value 127, whose pattern 0x78 fires in updates 1 ... 4.
    PicNN network(1);
    // Storage must exist before Compute for the spikes to be recorded. No cycle is set here, so
    // the result is expected in cycle 0.
    network.AllocActivityStorage(1);
    std::vector<float> input(32, 0.0f);
    input[3] = 0.5f;
    network.SetInput(input.data());
    network.Compute();
    // Units 0 to 7 are the neurons and sensor s is unit 8 + s. Bit 7 of the pattern is update 0,
    // so 0x78 = 01111000 covers updates 1 to 4.
    for (unsigned u = 0; u < 8; ++u)
        EXPECT_EQ(u >= 1 && u <= 4, network.GetActivity(8 + 3, 0, u)) << "update " << u;
}

TEST(PicNNTest, OutputsAreTheOutputNeuronsSpikesDividedByFour)
{
    // Neuron 7 (output 1 of 2) hears ten sensors, neuron 6 (output 0) five.
    std::vector<std::vector<int>> wiring(8);
    // Five sensors leave a potential of 3, then 6, then reach 11 and fire. After a rest the climb
    // repeats, giving spikes at updates 2 and 6: 2 / 4 = 0.5.
    for (int s = 0; s < 5; ++s)
        wiring[6].push_back(s);
    // Ten sensors reach the threshold of 10 at once, and each spike is followed by a rest: 4
    // spikes in 8 updates, 4 / 4 = 1.
    for (int s = 0; s < 10; ++s)
        wiring[7].push_back(s);
    std::unique_ptr<PicNN> network = Build(SensorWiring(wiring), 2);
    ASSERT_NE(nullptr, network);
    std::vector<float> input(32, 1.0f);
    network->SetInput(input.data());
    network->Compute();
    EXPECT_FLOAT_EQ(0.5f, network->GetOutputValue(0));
    EXPECT_FLOAT_EQ(1.0f, network->GetOutputValue(1));

    // Silent sensors: the counters start again at every cycle.
    std::vector<float> silence(32, 0.0f);
    // Both neurons end the first cycle resting at potential 0, so nothing left over can fire now.
    // A nonzero output could only come from counters that were not reset.
    network->SetInput(silence.data());
    network->Compute();
    EXPECT_FLOAT_EQ(0.0f, network->GetOutputValue(0));
    EXPECT_FLOAT_EQ(0.0f, network->GetOutputValue(1));
}

TEST(PicNNTest, ANullInputSilencesEverySensor)
{
    // With every gene set, each neuron hears all sensors and neurons, so a single sensor left on
    // could spread through the network.
    std::unique_ptr<PicNN> network = Build(std::vector<unsigned char>(328, 1), 1);
    ASSERT_NE(nullptr, network);
    std::vector<float> input(32, 1.0f);
    network->SetInput(input.data());
    // The null call comes after a full input on purpose: it has to clear the earlier values, not
    // merely leave them untouched.
    network->SetInput(nullptr);
    network->AllocActivityStorage(1);
    network->Compute();
    for (unsigned unit = 0; unit < PicNN::NUM_UNITS; ++unit)
        for (unsigned u = 0; u < 8; ++u)
            EXPECT_FALSE(network->GetActivity(unit, 0, u)) << unit << " " << u;
}

TEST(PicNNTest, ActivityIsRecordedOnlyWithinItsStorageAndSavedAsLines)
{
    std::vector<std::vector<int>> wiring(8);
    for (int s = 0; s < 10; ++s)
        wiring[0].push_back(s);
    std::unique_ptr<PicNN> network = Build(SensorWiring(wiring), 1);
    ASSERT_NE(nullptr, network);
    network->AllocActivityStorage(2);
    std::vector<float> input(32, 0.0f);
    input[0] = 1.0f; // value 255: fires in every update
    for (int i = 1; i < 10; ++i)
        input[i] = 1.0f;
    // The small offset keeps rounding from landing just under 8, which would truncate to 7. Here
    // 8.0255 truncates to 8, whose pattern is 0x80.
    input[31] = 8 / 255.0f + 0.0001f; // value 8: fires in update 0 only
    for (unsigned short c = 0; c < 3; ++c)
    {
        network->SetCurrentCycle(c);
        network->SetInput(input.data());
        network->Compute(); // cycle 2 is computed but not recorded
    }
    // Ten sensors make neuron 0 fire at even updates. It rests in update 7, so cycle 1 starts with
    // a spike just as cycle 0 did.
    EXPECT_TRUE(network->GetActivity(0, 1, 0));
    EXPECT_FALSE(network->GetActivity(0, 1, 1));
    EXPECT_FALSE(network->GetActivity(0, 2, 0)) << "beyond the storage";

    TempDir dir;
    wxString path = dir.File("neural00.log");
    network->SetCurrentCycle(2);
    ASSERT_EQ(0, network->SaveActivity(path));
    const std::string text = TempDir::Read(path);
    // A line holds the unit, the cycle and eight update flags, with a space after the last flag.
    // The cycles of one unit stand together before the next unit begins.
    const std::string neuron0 = "0 0 1 0 1 0 1 0 1 0 \n0 1 1 0 1 0 1 0 1 0 \n";
    const std::string neuron1 = "1 0 0 0 0 0 0 0 0 0 \n1 1 0 0 0 0 0 0 0 0 \n";
    const std::string sensor31 = "39 0 1 0 0 0 0 0 0 0 \n39 1 1 0 0 0 0 0 0 0 \n";
    EXPECT_EQ(0u, text.find("neuron's_number number_of_cycle Neural_activity_of_SpikingNN\n" + neuron0 + neuron1));
    EXPECT_NE(std::string::npos, text.find("8 0 1 1 1 1 1 1 1 1 \n8 1 1 1 1 1 1 1 1 1 \n"));
    const std::string tail = sensor31 + "End of log\n\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(tail, text.substr(text.size() - tail.size()));
    // 40 units x 2 cycles, one line each, plus the legend.
    EXPECT_EQ(1 + 80 + 1 + 1, std::count(text.begin(), text.end(), '\n'));
}

TEST(PicNNTest, EmulationAgreesWithAnIndependentComputation)
{
    // The fixed seed repeats the same genomes and inputs in each run with a given standard
    // library, so a failing trial can be reproduced.
    std::mt19937 random(20261221);
    const double densities[] = {0.05, 0.2, 0.5, 0.9};
    const int cycles = 150;
    int spikesSeen = 0;
    for (int trial = 0; trial < 40; ++trial)
    {
        SCOPED_TRACE(trial);
        const double density = densities[trial % 4];
        std::bernoulli_distribution gene(density), sign(0.6);
        std::vector<unsigned char> genes(PicNNFactory::GENOME_LENGTH);
        // Every 41st gene is a sign, excitatory with probability 0.6 whatever the density, so that
        // dense networks still mix excitation and inhibition.
        for (unsigned i = 0; i < genes.size(); ++i)
            genes[i] = (i % 41 == 0 ? sign(random) : gene(random)) ? 1 : 0;
        const unsigned char outputs = (unsigned char)(1 + trial % 8);
        std::unique_ptr<PicNN> network = Build(genes, outputs);
        ASSERT_NE(nullptr, network);
        network->AllocActivityStorage(cycles);
        // Network and reference both live through all 150 cycles of a trial, carrying potentials
        // and last spikes along. A small difference in state can therefore surface in a later
        // cycle.
        PicReference reference(genes);

        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<float> input(32);
        for (unsigned short c = 0; c < cycles; ++c)
        {
            std::array<int, 32> values;
            for (int s = 0; s < 32; ++s)
            {
                input[s] = unit(random);
                // The same truncation as the network's own conversion. Inputs stay within 0 and 1,
                // so no wrapping is needed: 0.5 gives 127.
                values[s] = (int)(input[s] * 255.0f);
            }
            network->SetCurrentCycle(c);
            network->SetInput(input.data());
            network->Compute();

            std::array<int, 8> counts;
            const auto fired = reference.Cycle(values, counts);
            for (int u = 0; u < 8; ++u)
            {
                for (int n = 0; n < 8; ++n)
                {
                    // ASSERT ends the test at the first difference, since later spikes depend on
                    // earlier ones and would only repeat the failure.
                    ASSERT_EQ(fired[u][n], network->GetActivity(n, c, u))
                        << "neuron " << n << " cycle " << c << " update " << u;
                    spikesSeen += fired[u][n];
                }
                for (int s = 0; s < 32; ++s)
                    ASSERT_EQ(reference.SensorFires(values[s], u), network->GetActivity(8 + s, c, u))
                        << "sensor " << s << " cycle " << c << " update " << u;
            }
            // Outputs are the last neurons: with 3 outputs, output 0 is neuron 5 and output 2 is
            // neuron 7.
            for (int k = 0; k < outputs; ++k)
                ASSERT_FLOAT_EQ(counts[8 - outputs + k] / 4.0f, network->GetOutputValue(k)) << "output " << k;
        }
    }
    // Two silent networks would agree trivially. The 40 trials offer 384000 chances to spike, of
    // which more than 10000 must be used.
    EXPECT_GT(spikesSeen, 10000) << "the random networks must be lively enough to show a difference";
}
