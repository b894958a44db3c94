// The per-update work of every spiking model allocates no memory once the
// activity storage is prepared: a counting global operator new watches a
// small chain of receptors, neurons, synapses and converters of all kinds
// run through many cycles. (Its own executable: the counter replaces the
// allocator of the whole program.)
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "nn/spiking/spikingneuron.h"
#include "nn/spiking/spikingnnglobals.h"
#include "nn/spiking/spikingoutputac.h"
#include "nn/spiking/spikingoutputsynapse.h"
#include "nn/spiking/spikingreceptors.h"
#include "nn/spiking/spikingsynapse.h"
#include "spikingtesthelpers.h"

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

TEST(SpikingNoAllocationTest, UpdatesAndConversionsAllocateNothing)
{
    RestoreSpikingGlobals restore;
    SpikingNNGlobals::SetUpdatesPerCycle(20);
    const unsigned short cycles = 50;
    const unsigned short updates = SpikingNNGlobals::GetUpdatesPerCycle();

    // Four receptors, three neurons fully connected from the receptors and
    // among themselves, three converters on the three neurons.
    std::vector<std::unique_ptr<SpikingReceptor>> receptors;
    receptors.push_back(std::make_unique<SpikingReceptorNewRefrac>());
    receptors.push_back(std::make_unique<SpikingReceptorNewNoRefrac>());
    receptors.push_back(std::make_unique<SpikingReceptorDelay>());
    receptors.push_back(std::make_unique<SpikingReceptorRatePattern>());
    std::vector<std::unique_ptr<SpikingNeuron>> neurons;
    for (int i = 0; i < 3; ++i)
        neurons.push_back(std::make_unique<SpikingNeuron>());
    std::vector<std::unique_ptr<SpikingOutputAC>> converters;
    converters.push_back(std::make_unique<SpikingOutputACRate>());
    converters.push_back(std::make_unique<SpikingOutputACDelay>());
    converters.push_back(std::make_unique<SpikingOutputAC01>());
    for (auto& post : neurons)
    {
        for (auto& r : receptors)
            new SpikingSynapse(r.get(), post.get());
        for (auto& pre : neurons)
            new SpikingSynapse(pre.get(), post.get());
    }
    for (int i = 0; i < 3; ++i)
        new SpikingOutputSynapse(neurons[i].get(), converters[i].get());
    std::vector<SpikingBase*> all;
    for (auto& n : neurons)
        all.push_back(n.get());
    for (auto& c : converters)
        all.push_back(c.get());
    for (auto& r : receptors)
        all.push_back(r.get());
    for (SpikingBase* n : all)
        n->AllocActivityStorage(cycles, updates);

    long before = gAllocations.load();
    for (unsigned short c = 0; c < cycles; ++c)
    {
        for (auto& r : receptors)
            r->SetExternalCurrent((float)((c % 5) + 1) / 5.0f);
        for (unsigned short u = 0; u < updates; ++u)
        {
            for (SpikingBase* n : all)
                n->ComputeMembranePotential(c, u);
            for (SpikingBase* n : all)
                n->PerformLearning();
        }
        for (auto& conv : converters)
            conv->ComputeOutput(c, updates, SpikingNNGlobals::GetOutputWindowLen());
    }
    EXPECT_EQ(0, gAllocations.load() - before);
    // The chain really ran: the neurons and the converters spiked.
    unsigned spikes = 0;
    for (SpikingBase* n : all)
        for (unsigned short c = 0; c < cycles; ++c)
            spikes += (unsigned)SpikesOf(*n, c).size();
    EXPECT_GT(spikes, 0u);
    for (auto& n : neurons)
        EXPECT_FALSE(SpikesOf(*n, cycles - 1).empty() && SpikesOf(*n, cycles - 2).empty());
}

} // namespace
