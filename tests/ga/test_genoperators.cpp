/*
 * Checks that mutation and crossover change a pair of genomes exactly as the random generator
 * dictates. A test seeds RandomTools, draws the values itself to work out the flips or the swap
 * point, then seeds again with the same number and lets the operator run. The generator is shared
 * by the whole program, and making random genomes draws from it, so genomes have to exist before
 * that last seeding. The expected result is built from bit strings taken before the operator ran.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ga/crossover.h"
#include "ga/genome.h"
#include "ga/mutation.h"
#include "genomehelpers.h"
#include "utils/randomtools.h"

namespace
{
// Two random genomes drawn from a seed of their own, so that the operator
// under test sees the generator exactly as the replay does.
struct Pair
{
    // Reseeds the shared generator, so a test must seed for its operator after building the pair.
    // The strings keep the original bits, as the operators change the genomes in place.
    explicit Pair(unsigned short length, unsigned seed = 77)
    {
        RandomTools::Init(seed);
        g1.reset(new Genome(length, 0, 0));
        g2.reset(new Genome(length, 0, 1));
        bits1 = BitsOf(*g1);
        bits2 = BitsOf(*g2);
    }
    std::unique_ptr<Genome> g1, g2;
    std::string bits1, bits2;
};

std::string Inverted(const std::string& bits)
{
    std::string out(bits);
    for (char& c : out)
        c = c == '1' ? '0' : '1';
    return out;
}

TEST(GenOperators, TypesAndDefaultRates)
{
    Crossover crossover;
    Mutation mutation;
    EXPECT_EQ(CROSSOVER, crossover.GetType());
    EXPECT_EQ(MUTATION, mutation.GetType());
    EXPECT_FLOAT_EQ(0.1f, crossover.GetRate());
    EXPECT_FLOAT_EQ(0.05f, mutation.GetRate());
    EXPECT_FLOAT_EQ(0.7f, Crossover(0.7f).GetRate());
    mutation.SetRate(0.2f);
    EXPECT_FLOAT_EQ(0.2f, mutation.GetRate());
}

// A null genome in either place gives 1, and even at rate 1 the other genome is left as it was.
TEST(GenOperators, MissingGenomeIsAnError)
{
    std::unique_ptr<Genome> g(GenomeFromBits("0101"));
    Crossover crossover(1.0f);
    Mutation mutation(1.0f);
    EXPECT_EQ(1, crossover.Apply(g.get(), nullptr));
    EXPECT_EQ(1, mutation.Apply(nullptr, g.get()));
    EXPECT_EQ("0101", BitsOf(*g));
}

TEST(MutationApply, RateOneInvertsEveryBitOfBothGenomes)
{
    Pair pair(500);
    Mutation mutation(1.0f);
    EXPECT_EQ(0, mutation.Apply(pair.g1.get(), pair.g2.get()));
    EXPECT_EQ(Inverted(pair.bits1), BitsOf(*pair.g1));
    EXPECT_EQ(Inverted(pair.bits2), BitsOf(*pair.g2));
}

// Genome values are bytes, and any non-zero one counts as set: inverting 5 must give 0, not
// another non-zero number as toggling its lowest bit would.
TEST(MutationApply, NonZeroByteBecomesZero)
{
    unsigned char* dna = new unsigned char[2]{5, 0};
    Genome g1(2, dna, 0, 0);
    std::unique_ptr<Genome> g2(GenomeFromBits("00"));
    Mutation(1.0f).Apply(&g1, g2.get());
    EXPECT_EQ(0, g1.GetValue(0));
    EXPECT_EQ(1, g1.GetValue(1));
}

// Each position takes two Flip(rate) draws, g1's first: replaying the raw
// generator values predicts every flip, including rate 0, which flips exactly
// where the generator yields 0.
class MutationReplayTest : public ::testing::TestWithParam<float>
{
};

TEST_P(MutationReplayTest, FlipsExactlyWhereTheDrawWins)
{
    const float rate = GetParam();
    // Two draws for each position make 120,000 in all, enough for the value 0 to turn up, the one
    // draw that wins at rate 0.
    const unsigned short length = 60000;
    Pair pair(length);
    const unsigned seed = 4242;
    const int limit = (int)(rate * RandomTools::RAND_RANGE);

    RandomTools::Init(seed);
    std::string expected1(pair.bits1), expected2(pair.bits2);
    unsigned flips = 0;
    for (unsigned short i = 0; i < length; ++i)
    {
        // The comparison includes the limit itself, so a draw of 0 wins against the limit 0.
        if (RandomTools::Next() <= limit)
        {
            expected1[i] = expected1[i] == '1' ? '0' : '1';
            ++flips;
        }
        if (RandomTools::Next() <= limit)
        {
            expected2[i] = expected2[i] == '1' ? '0' : '1';
            ++flips;
        }
    }
    // The seed must exercise the rule: some draws win, even at rate 0.
    ASSERT_GT(flips, 0u);

    // Starts the sequence over, as the prediction above has used it up.
    RandomTools::Init(seed);
    Mutation mutation(rate);
    EXPECT_EQ(0, mutation.Apply(pair.g1.get(), pair.g2.get()));
    EXPECT_EQ(expected1, BitsOf(*pair.g1));
    EXPECT_EQ(expected2, BitsOf(*pair.g2));
}

INSTANTIATE_TEST_SUITE_P(Rates, MutationReplayTest, ::testing::Values(0.0f, 0.05f, 0.5f));

// The first seed whose generator sequence satisfies `wanted`, which gets the
// first value and may draw more itself.
unsigned SeedWhere(bool (*wanted)(int first))
{
    // The search has no upper end, so the condition must be one that some seed meets. It is a
    // plain function pointer, which rules out lambdas with captures.
    for (unsigned seed = 0;; ++seed)
    {
        RandomTools::Init(seed);
        if (wanted(RandomTools::Next()))
            return seed;
    }
}

// Crossover draws twice: first whether to act, then the point. With point 40, the first genome
// keeps bits 0 to 39 and takes 40 to 99 from the second, and the other way round.
TEST(CrossoverApply, RateOneSwapsTheTailsAtTheDrawnPoint)
{
    for (unsigned seed : {1u, 17u, 2024u, 31337u})
    {
        Pair pair(100, seed + 1000);
        RandomTools::Init(seed);
        ASSERT_TRUE(RandomTools::Flip(1.0f));
        const unsigned short point = RandomTools::RandInt16(100);

        RandomTools::Init(seed);
        EXPECT_EQ(0, Crossover(1.0f).Apply(pair.g1.get(), pair.g2.get()));
        EXPECT_EQ(pair.bits1.substr(0, point) + pair.bits2.substr(point), BitsOf(*pair.g1)) << "seed " << seed;
        EXPECT_EQ(pair.bits2.substr(0, point) + pair.bits1.substr(point), BitsOf(*pair.g2)) << "seed " << seed;
    }
}

// SeedWhere has already taken the draw that decides whether to act, so the condition ignores its
// argument and tests the second draw, the point.
TEST(CrossoverApply, PointZeroSwapsWholeGenomes)
{
    // RandInt16(n) is 0 for every draw below 32767 / (n - 1).
    const unsigned seed = SeedWhere([](int) { return RandomTools::RandInt16(100) == 0; });
    Pair pair(100, 5);
    RandomTools::Init(seed);
    Crossover(1.0f).Apply(pair.g1.get(), pair.g2.get());
    EXPECT_EQ(pair.bits2, BitsOf(*pair.g1));
    EXPECT_EQ(pair.bits1, BitsOf(*pair.g2));
}

TEST(CrossoverApply, RateZeroChangesNothingUnlessTheDrawIsZero)
{
    {
        const unsigned seed = SeedWhere([](int r) { return r != 0; });
        Pair pair(100);
        RandomTools::Init(seed);
        EXPECT_EQ(0, Crossover(0.0f).Apply(pair.g1.get(), pair.g2.get()));
        EXPECT_EQ(pair.bits1, BitsOf(*pair.g1));
        EXPECT_EQ(pair.bits2, BitsOf(*pair.g2));
    }
    {
        const unsigned seed = SeedWhere([](int r) { return r == 0; });
        RandomTools::Init(seed);
        // Takes the place of the draw that decides whether to act, so that the next one is the
        // point.
        RandomTools::Next();
        const unsigned short point = RandomTools::RandInt16(100);
        Pair pair(100);
        // Needed again because building the pair has reseeded the generator.
        RandomTools::Init(seed);
        EXPECT_EQ(0, Crossover(0.0f).Apply(pair.g1.get(), pair.g2.get()));
        EXPECT_EQ(pair.bits1.substr(0, point) + pair.bits2.substr(point), BitsOf(*pair.g1));
    }
}

// With the point at 0, positions 0 to 2 exist in both genomes and are swapped. Bits 3 to 7 of the
// longer one stay, and the lengths remain 8 and 3.
TEST(CrossoverApply, GenomesOfDifferentLengthSwapOnlyCommonPositions)
{
    std::unique_ptr<Genome> g1(GenomeFromBits("11111111"));
    std::unique_ptr<Genome> g2(GenomeFromBits("000"));
    const unsigned seed = SeedWhere([](int) { return RandomTools::RandInt16(8) == 0; });
    RandomTools::Init(seed);
    EXPECT_EQ(0, Crossover(1.0f).Apply(g1.get(), g2.get()));
    EXPECT_EQ("00011111", BitsOf(*g1));
    EXPECT_EQ("111", BitsOf(*g2));
}

}  // namespace
