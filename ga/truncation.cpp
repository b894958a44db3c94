/*
 * Builds the next generation by moving the fittest individuals to the front of the old population,
 * copying their genomes in blocks into a new one and shuffling the copies.
 */
#include "ga/truncation.h"

#include <memory>

#include "ga/population.h"
#include "utils/randomtools.h"
#include "utils/statusline.h"

Truncation::Truncation()
    : mNumChildren(DEFAULT_NUM_CHILDREN)
{
}

Truncation::Truncation(unsigned short numChildren)
    : mNumChildren(numChildren)
{
}

Population* Truncation::Reproduce(Population* population)
{
    if (mNumChildren == 0)
    {
        StatusLine("Truncation - Couldn't reproduce, the number of children is 0.");
        return nullptr;
    }
    const unsigned short n = population ? population->GetSize() : 0;
    if (n == 0)
    {
        StatusLine("Truncation - Couldn't reproduce, the population is empty.");
        return nullptr;
    }
    // Runs before any swap, so a refusal leaves the old order intact, and the loops below can
    // dereference without testing.
    for (unsigned short i = 0; i < n; ++i)
    {
        if (!population->GetIndividual(i) || !population->GetIndividual(i)->GetGenome())
        {
            StatusLine(wxString::Format("Truncation - Couldn't reproduce, individual %d is missing.", (int)i));
            return nullptr;
        }
    }

    const unsigned c = mNumChildren;
    // Rounds up: 10 slots with 4 children each need (10 + 3) / 4 = 3 parents, which get 4, 4 and 2
    // children.
    const unsigned parents = (n + c - 1) / c;
    const unsigned short oldGeneration = population->GetCurGeneration();
    std::unique_ptr<Population> next(
        new Population(n, (unsigned short)(oldGeneration + 1), false, 0));

    // A partial selection sort: it stops after the last parent, leaving the rest unsorted.
    for (unsigned i = 0; i < parents; ++i)
    {
        // Bring the best of the remaining individuals to slot i.
        float best = population->GetIndividual(i)->GetFitness();
        for (unsigned j = i + 1; j < n; ++j)
        {
            const float fitness = population->GetIndividual(j)->GetFitness();
            if (fitness > best)
            {
                population->SwapIndividuals(i, j);
                best = fitness;
            }
        }
        const Genome* parent = population->GetIndividual(i)->GetGenome();
        for (unsigned d = 0; d < c && i * c + d < n; ++d)
        {
            const unsigned slot = i * c + d;
            // The lineage keeps the slot from before the shuffle, so slot / c still gives the
            // parent's rank: 9 / 4 = 2.
            next->SetIndividual(slot, new Individual(new Genome(parent, (short)oldGeneration, (short)slot)));
        }
    }

    // Unshuffled, siblings would be neighbours, and Population::ApplyOperators would pair
    // identical genomes.
    for (unsigned short j = 0; j < n; ++j)
        next->SwapIndividuals(j, RandomTools::RandInt16(n));
    return next.release();
}

unsigned short Truncation::GetNumChildren() const
{
    return mNumChildren;
}

void Truncation::SetNumChildren(unsigned short numChildren)
{
    mNumChildren = numChildren;
}
