/*
 * Exchanges genome tails directly in the byte arrays of both genomes, changing them in place and
 * without reallocating either.
 */
#include "ga/crossover.h"

#include <utility>

#include "ga/genome.h"
#include "utils/randomtools.h"

Crossover::Crossover()
    : mRate(DEFAULT_RATE)
{
}

Crossover::Crossover(float rate)
    : mRate(rate)
{
}

signed char Crossover::Apply(Genome* g1, Genome* g2)
{
    if (!g1 || !g2)
        return 1;
    if (!RandomTools::Flip(mRate))
        return 0;
    // With lengths 8 and 6, point 3 swaps positions 3, 4 and 5, while point 7 swaps nothing
    // although the flip won.
    const unsigned short point = RandomTools::RandInt16(g1->GetLength());
    const unsigned short end = g1->GetLength() < g2->GetLength() ? g1->GetLength() : g2->GetLength();
    unsigned char* dna1 = g1->GetDna();
    unsigned char* dna2 = g2->GetDna();
    for (unsigned short i = point; i < end; ++i)
        std::swap(dna1[i], dna2[i]);
    return 0;
}

GenOperatorType Crossover::GetType()
{
    return CROSSOVER;
}

float Crossover::GetRate() const
{
    return mRate;
}

void Crossover::SetRate(float rate)
{
    mRate = rate;
}
