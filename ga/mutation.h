#ifndef MORAVEL_GA_MUTATION_H
#define MORAVEL_GA_MUTATION_H

#include "ga/igenoperator.h"

// Bit-flip mutation: every bit of both genomes flips with probability mRate.
class Mutation : public IGenOperator
{
public:
    static constexpr float DEFAULT_RATE = 0.05f;

    Mutation();
    explicit Mutation(float rate);

    // For each position of g1, in order: Flip(mRate) decides whether g1's
    // bit is inverted (0 becomes 1, anything else 0), then a second draw does
    // the same for g2's bit (a position g2 does not have is left alone).
    // Returns 0, or 1 when a genome is missing.
    signed char Apply(Genome* g1, Genome* g2) override;
    GenOperatorType GetType() override;

    float GetRate() const;
    void SetRate(float rate);

private:
    float mRate;
};

#endif
