// The fitness history the driver records per generation and the scaling of
// the axes of its plot.
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "app/fitnesshistory.h"
#include "gui/fitnessplot.h"

namespace
{

TEST(FitnessHistory, KeepsGenerationsInOrderAndClears)
{
    FitnessHistory history;
    EXPECT_EQ(history.GetSize(), 0u);
    history.Append(0, 0.5f, 0.25f, 0.0f);
    history.Append(1, 0.75f, 0.5f, 0.125f);
    std::vector<FitnessRecord> records = history.GetRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].generation, 0);
    EXPECT_FLOAT_EQ(records[0].best, 0.5f);
    EXPECT_FLOAT_EQ(records[0].average, 0.25f);
    EXPECT_FLOAT_EQ(records[0].worst, 0.0f);
    EXPECT_EQ(records[1].generation, 1);
    EXPECT_FLOAT_EQ(records[1].worst, 0.125f);

    history.Clear();
    EXPECT_EQ(history.GetSize(), 0u);
    EXPECT_TRUE(history.GetRecords().empty());
}

TEST(FitnessHistory, AGenerationRecordedAgainReplacesItsPoint)
{
    FitnessHistory history;
    history.Append(4, 0.5f, 0.25f, 0.0f);
    history.Append(4, 0.625f, 0.375f, 0.125f);
    history.Append(5, 0.75f, 0.5f, 0.25f);
    const std::vector<FitnessRecord> records = history.GetRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].generation, 4);
    EXPECT_FLOAT_EQ(records[0].best, 0.625f);
    EXPECT_EQ(records[1].generation, 5);
}

TEST(FitnessHistory, AReaderOnAnotherThreadSeesWholeRecords)
{
    // The worker appends while the view copies: every copy is a prefix of
    // what was written, with no half-written record.
    FitnessHistory history;
    // Atomic because both threads touch it. It is set after the last append, so a reader that sees
    // it true knows that nothing more will be written.
    std::atomic<bool> done(false);
    std::thread writer([&] {
        // Every field follows from the generation, so a reader can check a record by its index
        // alone: record 10 must hold best 10 and worst 2.5. These products are exact in float.
        for (unsigned short g = 0; g < 3000; ++g)
            history.Append(g, g, g * 0.5f, g * 0.25f);
        done = true;
    });
    size_t previous = 0;
    while (!done)
    {
        const std::vector<FitnessRecord> records = history.GetRecords();
        // Nothing clears the history here, so a later copy can never be shorter than an earlier
        // one.
        ASSERT_GE(records.size(), previous);
        previous = records.size();
        for (size_t i = 0; i < records.size(); ++i)
        {
            ASSERT_EQ(records[i].generation, i);
            ASSERT_FLOAT_EQ(records[i].best, (float)i);
            ASSERT_FLOAT_EQ(records[i].worst, i * 0.25f);
        }
    }
    // The writer holds references to the locals above, so it must end before they go out of scope.
    // The total is also only final after the join.
    writer.join();
    EXPECT_EQ(history.GetSize(), 3000u);
}

// The arguments for PlotAxis::Nice followed by the axis expected from them. The name also becomes
// the test's suffix, so it must be unique and use only letters, digits and underscores.
struct AxisCase
{
    const char* name;
    double lo, hi;
    int maxTicks;
    bool integral;
    double min, max, step;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AxisCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const AxisCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlotAxisNice : public ::testing::TestWithParam<AxisCase>
{
};

TEST_P(PlotAxisNice, CoversTheDataWithRoundTicks)
{
    const AxisCase& c = GetParam();
    const PlotAxis axis = PlotAxis::Nice(c.lo, c.hi, c.maxTicks, c.integral);
    EXPECT_NEAR(axis.step, c.step, 1e-12);
    EXPECT_NEAR(axis.min, c.min, 1e-12);
    EXPECT_NEAR(axis.max, c.max, 1e-12);
    // Comparisons with NaN are false, so the not_a_number row can only be held to its expected
    // axis. Taking the smaller and larger end lets the swapped row pass the same check.
    if (std::isfinite(c.lo) && std::isfinite(c.hi))
    {
        EXPECT_LE(axis.min, std::min(c.lo, c.hi) + 1e-12);
        EXPECT_GE(axis.max, std::max(c.lo, c.hi) - 1e-12);
    }
}

// The expected steps agree with the span divided by maxTicks, rounded up to 1, 2 or 5 times a
// power of ten. For "negative", 11.1 / 5 = 2.22 becomes 5, and the ends move outward to -5 and 10.
// maxTicks is no hard limit: "one_value" asks for 5 and gets 7 ticks from 0.44 to 0.56.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlotAxisNice,
    ::testing::Values(AxisCase{"fractions", 0.12, 0.87, 5, false, 0.0, 1.0, 0.2},
                      AxisCase{"one_value", 0.5, 0.5, 5, false, 0.44, 0.56, 0.02},
                      AxisCase{"all_zero", 0.0, 0.0, 4, false, -0.1, 0.1, 0.05},
                      AxisCase{"negative", -3.2, 7.9, 5, false, -5.0, 10.0, 5.0},
                      AxisCase{"swapped", 7.9, -3.2, 5, false, -5.0, 10.0, 5.0},
                      AxisCase{"on_ticks", 0.2, 0.8, 3, false, 0.2, 0.8, 0.2},
                      AxisCase{"one_generation", 0, 0, 5, true, 0.0, 1.0, 1.0},
                      AxisCase{"few_generations", 3, 7, 10, true, 3.0, 7.0, 1.0},
                      AxisCase{"many_generations", 0, 199, 8, true, 0.0, 200.0, 50.0},
                      AxisCase{"no_tick_room", 0.0, 1.0, 0, false, 0.0, 1.0, 1.0},
                      AxisCase{"not_a_number", std::numeric_limits<double>::quiet_NaN(), 1.0, 5, false, 0.0, 1.0,
                               0.2}),
    [](const ::testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

TEST(PlotAxis, TicksAndTheirLabels)
{
    const PlotAxis fractions = PlotAxis::Nice(-0.3, 0.3, 6, false);
    EXPECT_NEAR(fractions.step, 0.1, 1e-12);
    ASSERT_EQ(fractions.GetNumTicks(), 7);
    // The tick next to zero is zero, not a rounding residue printed "-0.0".
    EXPECT_EQ(fractions.GetTick(3), 0.0);
    // Equality can't tell -0.0 from 0.0, so the sign bit needs its own check.
    EXPECT_FALSE(std::signbit(fractions.GetTick(3)));
    EXPECT_NEAR(fractions.GetTick(6), 0.3, 1e-12);
    EXPECT_EQ(fractions.GetDecimals(), 1);

    // The step is 0.2 / 4 = 0.05, which needs two decimals. The next line has a step of 10 and
    // needs none.
    EXPECT_EQ(PlotAxis::Nice(0.0, 0.2, 4, false).GetDecimals(), 2);
    EXPECT_EQ(PlotAxis::Nice(0.0, 40.0, 4, false).GetDecimals(), 0);
    EXPECT_EQ(PlotAxis::Nice(0, 199, 8, true).GetNumTicks(), 5);
}

TEST(FitnessPlot, RangeOfTheFiniteValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    double lo = 0.0;
    double hi = 0.0;
    EXPECT_FALSE(FitnessPlot({}).GetFitnessRange(lo, hi));
    EXPECT_FALSE(FitnessPlot({{0, nan, nan, nan}}).GetFitnessRange(lo, hi));

    // Each column has a NaN to skip. Both ends come from generation 1: the lowest from its worst
    // value, the highest from its best. The numbers are exact binary fractions, so widening them
    // to double loses nothing.
    const FitnessPlot plot({{0, 0.5f, 0.25f, nan}, {1, 0.75f, nan, -0.125f}, {2, nan, 0.5f, 0.0f}});
    ASSERT_TRUE(plot.GetFitnessRange(lo, hi));
    EXPECT_DOUBLE_EQ(lo, -0.125);
    EXPECT_DOUBLE_EQ(hi, 0.75);
}

} // namespace
