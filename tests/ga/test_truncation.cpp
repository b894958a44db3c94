/*
 * Checks how Truncation::Reproduce turns one generation into the next: which parents get children,
 * how many, in what order, and when it refuses. Tagged builds an old population whose genomes
 * carry their slot as tag, so a child's tag tells its parent and its lineage number tells which
 * child it is. ByFitness works out the expected ranking from the fitness function alone. Reproduce
 * draws from the shared RandomTools generator and reorders the old population, so seeding and the
 * moment a population is read matter.
 */
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ga/individual.h"
#include "ga/population.h"
#include "ga/truncation.h"
#include "genomehelpers.h"
#include "support/capturestatus.h"
#include "utils/randomtools.h"

namespace
{
// A population at generation 6 whose individual in slot s carries the tag s
// in its genome and the fitness fitness(s).
std::unique_ptr<Population> Tagged(unsigned short size, float (*fitness)(unsigned short))
{
    // The 6 is the starting point for the check that the next population is at generation 7.
    std::unique_ptr<Population> population(new Population(size, 6, false, 0));
    for (unsigned short s = 0; s < size; ++s)
    {
        Individual* individual = new Individual(TaggedGenome(s, 6, (short)s));
        individual->SetFitness(fitness(s));
        population->SetIndividual(s, individual);
    }
    return population;
}

// Distinct fitness values in an order unrelated to the slots: slot s gets
// rank (s * 37) mod size among the values, which is a permutation for sizes
// prime to 37.
float Scrambled60(unsigned short s)
{
    // Slot 1 gets 37 % 60 = 37, so 3.7; slot 2 gets 74 % 60 = 14, so 1.4. The best is slot 47,
    // since 47 * 37 = 1739 leaves 59.
    return (float)((s * 37) % 60) / 10.0f;
}
float Scrambled61(unsigned short s)
{
    // The values stay distinct for sizes below 61 too: slots 0, 1 and 2 get 0.0, 3.7 and 1.3, so a
    // population of three ranks as 1, 2, 0.
    return (float)((s * 37) % 61) / 10.0f;
}
float Equal(unsigned short)
{
    return 0.5f;
}

// The old slots ordered by falling fitness.
std::vector<unsigned> ByFitness(unsigned short size, float (*fitness)(unsigned short))
{
    std::vector<unsigned> slots(size);
    for (unsigned short s = 0; s < size; ++s)
        slots[s] = s;
    // The comparison is strict, as std::stable_sort requires, and ties would keep slot order.
    std::stable_sort(slots.begin(), slots.end(),
                     [fitness](unsigned a, unsigned b) { return fitness((unsigned short)a) > fitness((unsigned short)b); });
    return slots;
}

struct TruncationCase
{
    unsigned short size;
    unsigned short children;
    float (*fitness)(unsigned short);
    // Expected number of different parents, size / children rounded up: 61 with 4 children each
    // needs 16.
    unsigned parents;
};

class TruncationTest : public ::testing::TestWithParam<TruncationCase>
{
};

// Child k (its lineage individual number) is a copy of the parent of rank
// k / c; every parent has c children except possibly the last.
TEST_P(TruncationTest, BestParentsGetTheirChildren)
{
    const TruncationCase& c = GetParam();
    std::unique_ptr<Population> old = Tagged(c.size, c.fitness);
    // Taken from the function, not from the population, because Reproduce moves the old
    // individuals around.
    const std::vector<unsigned> ranking = ByFitness(c.size, c.fitness);

    RandomTools::Init(11);
    Truncation truncation(c.children);
    std::unique_ptr<Population> next(truncation.Reproduce(old.get()));
    ASSERT_TRUE(next);
    EXPECT_EQ(c.size, next->GetSize());
    EXPECT_EQ(7, next->GetCurGeneration());

    std::map<unsigned, unsigned> childrenOf;
    std::vector<bool> seen(c.size, false);
    for (unsigned short s = 0; s < c.size; ++s)
    {
        const Individual* child = next->GetIndividual(s);
        ASSERT_TRUE(child && child->GetGenome()) << "slot " << s;
        const Genome& genome = *child->GetGenome();
        EXPECT_EQ(6, genome.GetPopulationNum());
        const short k = genome.GetIndividualNum();
        // The number is used as an index into seen and ranking, so its range is asserted first.
        // With size children and no number twice, each of 0 to size - 1 occurs once.
        ASSERT_GE(k, 0);
        ASSERT_LT(k, c.size);
        EXPECT_FALSE(seen[k]) << "lineage number " << k << " twice";
        seen[k] = true;
        EXPECT_EQ(ranking[k / c.children], TagOf(genome)) << "child " << k;
        ++childrenOf[TagOf(genome)];
    }
    // Counted before the loop below, because operator[] there would add an entry for a parent that
    // got no child.
    EXPECT_EQ(c.parents, childrenOf.size());
    for (unsigned rank = 0; rank < c.parents; ++rank)
    {
        // The last parent takes what is left: for 61 and 4, rank 15 gets 61 - 60 = 1; for 60 and
        // 7, rank 8 gets 60 - 56 = 4.
        const unsigned expected = std::min<unsigned>(c.children, c.size - rank * c.children);
        EXPECT_EQ(expected, childrenOf[ranking[rank]]) << "parent of rank " << rank;
    }
    // The chosen parents now stand best first at the front of the old population.
    for (unsigned rank = 0; rank < c.parents; ++rank)
        EXPECT_EQ(ranking[rank], TagOf(*old->GetIndividual((unsigned short)rank)->GetGenome()));
}

// An even division, one child left over, a last parent with 4 of 7 children, and more children per
// parent than there are individuals.
INSTANTIATE_TEST_SUITE_P(Sizes, TruncationTest,
                         ::testing::Values(TruncationCase{60, 4, Scrambled60, 15},
                                           TruncationCase{61, 4, Scrambled61, 16},
                                           TruncationCase{60, 7, Scrambled60, 9},
                                           TruncationCase{3, 10, Scrambled61, 1}));

TEST(Truncation, EqualFitnessKeepsTheInitialOrder)
{
    std::unique_ptr<Population> old = Tagged(20, Equal);
    std::unique_ptr<Population> next(Truncation(4).Reproduce(old.get()));
    ASSERT_TRUE(next);
    for (unsigned short s = 0; s < 20; ++s)
        EXPECT_EQ(s, TagOf(*old->GetIndividual(s)->GetGenome())) << "old slot " << s;
    for (unsigned short s = 0; s < 20; ++s)
    {
        const Genome& genome = *next->GetIndividual(s)->GetGenome();
        // Tied parents rank by slot, so children 0 to 3 come from slot 0 and children 4 to 7 from
        // slot 1.
        EXPECT_EQ((unsigned)genome.GetIndividualNum() / 4, TagOf(genome));
    }
}

TEST(Truncation, ChildrenAreShuffledByTheSeededSwaps)
{
    const unsigned short n = 30;
    std::vector<short> expected(n);
    for (unsigned short s = 0; s < n; ++s)
        expected[s] = (short)s;
    RandomTools::Init(2718);
    // One draw per slot, in slot order, and the partner comes from the whole range, not just from
    // the slots still ahead. Another shuffle scheme would give a different order for the same
    // seed.
    for (unsigned short j = 0; j < n; ++j)
        std::swap(expected[j], expected[RandomTools::RandInt16(n)]);

    std::unique_ptr<Population> old = Tagged(n, Equal);
    // Seeded again right before Reproduce, after the population is built, so that its first draw
    // matches the first draw of the loop above.
    RandomTools::Init(2718);
    std::unique_ptr<Population> next(Truncation(4).Reproduce(old.get()));
    ASSERT_TRUE(next);
    for (unsigned short s = 0; s < n; ++s)
        EXPECT_EQ(expected[s], next->GetIndividual(s)->GetGenome()->GetIndividualNum()) << "slot " << s;
}

TEST(Truncation, ChildrenOwnTheirGenomes)
{
    std::unique_ptr<Population> old = Tagged(8, Scrambled60);
    std::unique_ptr<Population> next(Truncation(4).Reproduce(old.get()));
    ASSERT_TRUE(next);
    std::vector<const Genome*> genomes;
    for (unsigned short s = 0; s < 8; ++s)
    {
        genomes.push_back(next->GetIndividual(s)->GetGenome());
        genomes.push_back(old->GetIndividual(s)->GetGenome());
    }
    std::sort(genomes.begin(), genomes.end());
    // Once sorted, a pointer shared by two individuals would stand next to itself, so finding no
    // equal neighbours proves all 16 genomes are separate objects.
    EXPECT_EQ(genomes.end(), std::adjacent_find(genomes.begin(), genomes.end()));
    // The parents here are slots 3 and 6 with fitness 5.1 and 4.2, so a zero shows that a child
    // does not inherit its parent's fitness.
    EXPECT_EQ(0.0f, next->GetIndividual(0)->GetFitness());
}

TEST(Truncation, RefusesWhatItCannotReproduce)
{
    CaptureStatus status;
    Truncation truncation;
    EXPECT_EQ(4, truncation.GetNumChildren());

    std::unique_ptr<Population> full = Tagged(10, Scrambled60);
    truncation.SetNumChildren(0);
    EXPECT_EQ(nullptr, truncation.Reproduce(full.get()));
    EXPECT_TRUE(status.Has("Truncation - Couldn't reproduce, the number of children is 0."));

    truncation.SetNumChildren(4);
    EXPECT_EQ(nullptr, truncation.Reproduce(nullptr));
    Population empty(0, 0, false, 0);
    EXPECT_EQ(nullptr, truncation.Reproduce(&empty));
    EXPECT_TRUE(status.Has("Truncation - Couldn't reproduce, the population is empty."));

    Population holes(4, 0, false, 0);
    // Slots 1 to 3 stay empty; the message names the first of them.
    holes.SetIndividual(0, new Individual(TaggedGenome(0)));
    EXPECT_EQ(nullptr, truncation.Reproduce(&holes));
    EXPECT_TRUE(status.Has("Truncation - Couldn't reproduce, individual 1 is missing."));
}

}  // namespace
