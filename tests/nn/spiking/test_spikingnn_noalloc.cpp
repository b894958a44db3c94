// A spiking network's control cycle allocates no memory once its activity
// storage is prepared: a counting global operator new watches networks of
// every receptor and converter kind (with and without the regulator, which
// only allocates for its status lines when it reports) through many
// cycles. Its own executable: the counter replaces the allocator of the
// whole program.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "ga/genome.h"
#include "nn/nntestcontext.h"
#include "nn/spiking/spikingbase.h"
#include "nn/spiking/spikingnn.h"
#include "nn/spiking/spikingnnfactory.h"
#include "spikingtesthelpers.h"
#include "utils/randomtools.h"

// The replacement pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace
{
std::atomic<long> gAllocations(0);
}

void* operator new(std::size_t size)
{
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{

// Allocations during `cycles` control cycles from `first` on, with an input
// that changes every cycle; also counts the spikes of all neurons.
long CountAllocations(SpikingNN& net, unsigned short first, unsigned short cycles, unsigned& spikes)
{
    std::vector<float> input(8);
    long before = gAllocations.load();
    for (unsigned short c = first; c < first + cycles; ++c)
    {
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = (float)((c + i) % 5) / 4.0f;
        net.SetCurrentCycle(c);
        net.SetInput(input.data());
        net.Compute();
    }
    long count = gAllocations.load() - before;
    spikes = 0;
    for (unsigned i = 0; i < net.GetSize(); ++i)
        for (unsigned short c = first; c < first + cycles; ++c)
            spikes += (unsigned)SpikesOf(*net.GetSpikingNeuron(i), c).size();
    return count;
}

TEST(SpikingNNNoAllocationTest, ComputeAllocatesNothingForEveryNeuronKind)
{
    RestoreSpikingGlobals restore;
    SpikingNN::SetUpdatesPerCycle(20);
    const NeuronType receptors[] = {NTYPE_SPIKING_RATE_RECEPTOR, NTYPE_SPIKING_RATE_RECEPTOR_NOREFRAC,
                                    NTYPE_SPIKING_DELAY_RECEPTOR, NTYPE_SPKING_RATE_PATTERN_RECEPTOR};
    const NeuronType converters[] = {NTYPE_SPIKING_RATE_AC, NTYPE_SPIKING_DELAY_AC, NTYPE_SPIKING_01_AC};
    // The size of the benchmark: 8 inputs, 6 internal neurons, 4 outputs.
    NNTestContext context(8, 4);
    for (int k = 0; k < 4; ++k)
    {
        SpikingNNFactory factory(&context);
        factory.SetInternalSize(6);
        factory.SetReceptorType(receptors[k]);
        factory.SetOutputACType(converters[k % 3]);
        RandomTools::Init(100 + k);
        Genome genome(factory.GetGenomeLength(), 0, 0);
        std::unique_ptr<SpikingNN> net(dynamic_cast<SpikingNN*>(factory.Create(&genome)));
        ASSERT_TRUE(net);
        net->AllocActivityStorage(60);
        unsigned spikes = 0;
        EXPECT_EQ(0, CountAllocations(*net, 0, 60, spikes)) << "receptor type " << receptors[k];
        EXPECT_GT(spikes, 0u) << "the network never fired, so little was exercised";
    }
}

TEST(SpikingNNNoAllocationTest, TheRegulatorAllocatesNothingWhileItOnlyScales)
{
    RestoreSpikingGlobals restore;
    NNTestContext context(8, 4);
    SpikingNNFactory factory(&context);
    factory.SetInternalSize(6);
    factory.SetRegulatorType(REGULATOR_THRESHOLD);
    RandomTools::Init(5);
    Genome genome(factory.GetGenomeLength(), 0, 0);
    std::unique_ptr<SpikingNN> net(dynamic_cast<SpikingNN*>(factory.Create(&genome)));
    ASSERT_TRUE(net);
    net->AllocActivityStorage(40);
    unsigned spikes = 0;
    // Cycles 0 and 1: the report and the first synchronisation.
    CountAllocations(*net, 0, 2, spikes);
    EXPECT_EQ(0, CountAllocations(*net, 2, 38, spikes));
}

} // namespace
