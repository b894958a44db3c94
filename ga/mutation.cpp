/*
 * Inverts random bits of two genomes in place, in one pass over the positions of the first.
 */
#include "ga/mutation.h"

#include "ga/genome.h"
#include "utils/randomtools.h"

Mutation::Mutation()
    : mRate(DEFAULT_RATE)
{
}

Mutation::Mutation(float rate)
    : mRate(rate)
{
}

signed char Mutation::Apply(Genome* g1, Genome* g2)
{
    if (!g1 || !g2)
        return 1;
    const unsigned short length = g1->GetLength();
    for (unsigned short i = 0; i < length; ++i)
    {
        // Flip is asked separately for the two genomes, so a flip in one does not imply a flip in
        // the other.
        if (RandomTools::Flip(mRate))
            g1->SetValue(i, g1->GetValue(i) == 0 ? 1 : 0);
        if (RandomTools::Flip(mRate))
            g2->SetValue(i, g2->GetValue(i) == 0 ? 1 : 0);
    }
    return 0;
}

GenOperatorType Mutation::GetType()
{
    return MUTATION;
}

float Mutation::GetRate() const
{
    return mRate;
}

void Mutation::SetRate(float rate)
{
    mRate = rate;
}
