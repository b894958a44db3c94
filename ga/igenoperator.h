#ifndef MORAVEL_GA_IGENOPERATOR_H
#define MORAVEL_GA_IGENOPERATOR_H

class Genome;

enum GenOperatorType
{
    CROSSOVER = 1,
    MUTATION = 2
};

// A genetic operator working in place on a pair of genomes.
class IGenOperator
{
public:
    virtual ~IGenOperator() = default;
    // Returns 0 on success.
    virtual signed char Apply(Genome* g1, Genome* g2) = 0;
    virtual GenOperatorType GetType() = 0;
};

#endif
