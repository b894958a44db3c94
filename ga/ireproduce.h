#ifndef MORAVEL_GA_IREPRODUCE_H
#define MORAVEL_GA_IREPRODUCE_H

class Population;

// A selection method: builds the next generation from an evaluated one.
class IReproduce
{
public:
    virtual ~IReproduce() = default;
    // A new population owned by the caller, or none on failure.
    virtual Population* Reproduce(Population* population) = 0;
};

#endif
