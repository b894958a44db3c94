#ifndef MORAVEL_GA_CROSSOVER_H
#define MORAVEL_GA_CROSSOVER_H

#include "ga/igenoperator.h"

// One-point crossover: with probability mRate the tails of the two genomes,
// from a random point on, are exchanged.
class Crossover : public IGenOperator
{
public:
    static constexpr float DEFAULT_RATE = 0.1f;

    Crossover();
    explicit Crossover(float rate);

    // Draws Flip(mRate); when it wins draws p = RandInt16(length of g1) and
    // swaps the bits at p ... end (p = 0 swaps the whole genomes). Genomes of
    // different lengths exchange only positions both have. Returns 0, or 1
    // when a genome is missing.
    signed char Apply(Genome* g1, Genome* g2) override;
    GenOperatorType GetType() override;

    float GetRate() const;
    void SetRate(float rate);

private:
    float mRate;
};

#endif
