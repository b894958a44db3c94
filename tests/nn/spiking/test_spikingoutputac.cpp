// The output converters: copying the output neuron's spikes, the three
// conversions of a cycle's spikes into an output value, their windows, and
// the assertion on a converter wired to more than one neuron.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>

#include "nn/spiking/spikingoutputac.h"
#include "nn/spiking/spikingoutputsynapse.h"
#include "spikingtesthelpers.h"

namespace
{

enum ConverterKind
{
    RATE,
    DELAY,
    ZERO_ONE
};

std::unique_ptr<SpikingOutputAC> MakeConverter(ConverterKind kind)
{
    switch (kind)
    {
    case RATE:
        return std::make_unique<SpikingOutputACRate>();
    case DELAY:
        return std::make_unique<SpikingOutputACDelay>();
    case ZERO_ONE:
        break;
    }
    return std::make_unique<SpikingOutputAC01>();
}

// An output neuron spiking at given updates (counted over all cycles), its
// converter and the link between them, run through whole cycles in the
// network's order: the neuron, then the converter.
class ConverterChain
{
public:
    ConverterChain(ConverterKind kind, std::set<unsigned> spikes, unsigned short cycles, unsigned short updates)
        : mNeuron(std::move(spikes)), mConverter(MakeConverter(kind)), mUpdates(updates)
    {
        new SpikingOutputSynapse(&mNeuron, mConverter.get());
        mNeuron.AllocActivityStorage(cycles, updates);
        mConverter->AllocActivityStorage(cycles, updates);
    }

    // Computes cycle c and converts it; returns the output.
    float Cycle(unsigned short c, unsigned short window)
    {
        for (unsigned short u = 0; u < mUpdates; ++u)
        {
            mNeuron.ComputeMembranePotential(c, u);
            mConverter->ComputeMembranePotential(c, u);
        }
        mConverter->ComputeOutput(c, mUpdates, window);
        return mConverter->GetOutput();
    }

    SpikeSource mNeuron;
    std::unique_ptr<SpikingOutputAC> mConverter;
    unsigned short mUpdates;
};

struct ConversionCase
{
    const char* what;
    ConverterKind kind;
    std::set<unsigned> spikes; // over all updates of all cycles
    unsigned short cycles;     // the output of the last one is checked
    unsigned short updates;
    unsigned short window;
    float output;
};

TEST(OutputConverterTest, ConvertsTheSpikesOfACycle)
{
    const ConversionCase cases[] = {
        {"rate, three spikes in 20", RATE, {1, 5, 9}, 1, 20, 20, 0.3f},
        {"rate, none", RATE, {}, 1, 20, 20, 0.0f},
        {"rate, every second update", RATE, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}, 1, 20, 20, 1.0f},
        {"rate, window of the last 5", RATE, {1, 16, 18}, 1, 20, 5, 0.8f},
        // Cycle 1 plus the last 10 updates of cycle 0: 4 spikes in 30.
        {"rate, window into the previous cycle", RATE, {5, 12, 14, 25, 39}, 2, 20, 30, 4.0f / 30 * 2},
        // Only 20 positions exist at cycle 0.
        {"rate, window longer than the record", RATE, {0, 10}, 1, 20, 50, 0.2f},
        // 3 of 5 positions: 1.2, kept at 1.
        {"rate, odd window", RATE, {15, 17, 19}, 1, 20, 5, 1.0f},
        {"01, one spike", ZERO_ONE, {19}, 1, 20, 20, 1.0f},
        {"01, none", ZERO_ONE, {}, 1, 20, 20, 0.0f},
        {"01, spike before the window", ZERO_ONE, {10}, 1, 20, 5, 0.0f},
        {"01, spike in the previous cycle's part", ZERO_ONE, {18}, 2, 20, 25, 1.0f},
        {"delay, first spike at 0", DELAY, {0, 7}, 1, 20, 20, 1.0f},
        {"delay, first spike at 19", DELAY, {19}, 1, 20, 20, 0.0f},
        {"delay, first spike at 10", DELAY, {10, 12}, 1, 20, 20, 1.0f - 10.0f / 19.0f},
        {"delay, second cycle", DELAY, {3, 25}, 2, 20, 20, 1.0f - 5.0f / 19.0f},
        {"delay, none", DELAY, {}, 1, 20, 20, 0.0f},
        {"delay, spike after the window", DELAY, {15}, 1, 20, 10, 0.0f},
        // The window is limited to the cycle's 20 updates.
        {"delay, window beyond the cycle", DELAY, {19}, 1, 20, 40, 0.0f},
        {"delay, window beyond the cycle, spike at 10", DELAY, {10}, 1, 20, 40, 1.0f - 10.0f / 19.0f},
        {"delay, window of 1, spike at 0", DELAY, {0}, 1, 20, 1, 1.0f},
        {"delay, window of 1, spike at 1", DELAY, {1}, 1, 20, 1, 0.0f},
        {"delay, one update per cycle", DELAY, {0}, 1, 1, 20, 1.0f},
    };
    for (const ConversionCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ConverterChain chain(c.kind, c.spikes, c.cycles, c.updates);
        float output = 0.0f;
        for (unsigned short cycle = 0; cycle < c.cycles; ++cycle)
            output = chain.Cycle(cycle, c.window);
        EXPECT_FLOAT_EQ(c.output, output);
        EXPECT_FLOAT_EQ(c.output, chain.mConverter->GetCycleOutput(c.cycles - 1));
    }
}

TEST(OutputConverterTest, CopiesTheNeuronsSpikesAndKeepsEveryCyclesOutput)
{
    ConverterChain chain(RATE, {2, 4, 21, 23, 25, 27}, 3, 20);
    EXPECT_FLOAT_EQ(0.2f, chain.Cycle(0, 20));
    EXPECT_FLOAT_EQ(0.4f, chain.Cycle(1, 20));
    EXPECT_FLOAT_EQ(0.0f, chain.Cycle(2, 20));
    EXPECT_EQ((std::vector<unsigned>{2, 4}), SpikesOf(*chain.mConverter, 0));
    EXPECT_EQ((std::vector<unsigned>{1, 3, 5, 7}), SpikesOf(*chain.mConverter, 1));
    EXPECT_FLOAT_EQ(0.2f, chain.mConverter->GetCycleOutput(0));
    EXPECT_FLOAT_EQ(0.4f, chain.mConverter->GetCycleOutput(1));
    EXPECT_FLOAT_EQ(0.0f, chain.mConverter->GetCycleOutput(2));
    EXPECT_EQ(0.0f, chain.mConverter->GetCycleOutput(3));
    // Its own potential and spike window stay untouched.
    EXPECT_EQ(0.0f, chain.mConverter->GetMembranePotential());
    EXPECT_EQ(0, chain.mConverter->GetSpikeWindowIdx());
    for (unsigned i = 0; i < SpikingBase::SpikeWindowLen; ++i)
        EXPECT_FALSE(chain.mConverter->GetSpikeWindow()[i]);
}

TEST(OutputConverterTest, ACycleBeyondTheRecordStillGivesAnOutput)
{
    ConverterChain chain(ZERO_ONE, {1}, 1, 20);
    chain.Cycle(0, 20);
    EXPECT_EQ(1.0f, chain.mConverter->GetOutput());
    // Not recorded, so nothing to count: 0, and nothing written.
    EXPECT_EQ(0.0f, chain.Cycle(5, 20));
    EXPECT_EQ(1.0f, chain.mConverter->GetCycleOutput(0));
}

wxString gAssertMessage;
void RecordAssert(const wxString&, int, const wxString&, const wxString& cond, const wxString& msg)
{
    gAssertMessage = cond + " | " + msg;
}

TEST(OutputConverterTest, TwoNeuronsSpikingIntoOneConverterViolateTheAssertion)
{
    SpikeSource a({3});
    SpikeSource b({3, 5});
    SpikingOutputACRate converter;
    new SpikingOutputSynapse(&a, &converter);
    new SpikingOutputSynapse(&b, &converter);
    a.AllocActivityStorage(1, 20);
    b.AllocActivityStorage(1, 20);
    converter.AllocActivityStorage(1, 20);
    gAssertMessage.clear();
    wxAssertHandler_t previous = wxSetAssertHandler(RecordAssert);
    std::vector<wxString> messages;
    for (unsigned short u = 0; u < 6; ++u)
    {
        a.ComputeMembranePotential(0, u);
        b.ComputeMembranePotential(0, u);
        converter.ComputeMembranePotential(0, u);
        messages.push_back(gAssertMessage);
        gAssertMessage.clear();
    }
    wxSetAssertHandler(previous);
    EXPECT_EQ("", messages[2]);
    EXPECT_EQ("potential==0 || potential==1 | failure with the output neuron membrane potential computation",
              messages[3]);
    // One of the two alone is fine.
    EXPECT_EQ("", messages[5]);
    EXPECT_TRUE(converter.GetActivity(0, 5));
}

} // namespace
