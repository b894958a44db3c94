#ifndef MORAVEL_GA_TRUNCATION_H
#define MORAVEL_GA_TRUNCATION_H

#include "ga/ireproduce.h"

// Truncation selection: the best ceil(n / c) individuals each get c children
// (exact genome copies) until the n slots of the next generation are full;
// the children are then shuffled.
class Truncation : public IReproduce
{
public:
    static const unsigned short DEFAULT_NUM_CHILDREN = 4;

    Truncation();
    explicit Truncation(unsigned short numChildren);

    // Reorders `population` in place (best first, ties keep their order) and
    // returns the next generation: generation number + 1, child i*c+d of
    // parent rank i with lineage (old generation, i*c+d). None, with a status
    // line, for a missing or empty population, a population with empty slots
    // or genomes, or 0 children per parent.
    Population* Reproduce(Population* population) override;

    unsigned short GetNumChildren() const;
    void SetNumChildren(unsigned short numChildren);

private:
    unsigned short mNumChildren;
};

#endif
