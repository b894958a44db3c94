#ifndef MORAVEL_TESTS_GA_GENOMEHELPERS_H
#define MORAVEL_TESTS_GA_GENOMEHELPERS_H

#include <string>

#include "ga/genome.h"

// A genome from a text of '0'/'1' characters, position 0 first.
inline Genome* GenomeFromBits(const std::string& bits, short populationNum = 0, short individualNum = 0)
{
    unsigned char* dna = new unsigned char[bits.size()];
    for (size_t i = 0; i < bits.size(); ++i)
        dna[i] = bits[i] == '1' ? 1 : 0;
    return new Genome((unsigned short)bits.size(), dna, populationNum, individualNum);
}

// The bits of a genome as '0'/'1' text ('1' for any non-zero byte).
inline std::string BitsOf(const Genome& genome)
{
    std::string bits;
    for (unsigned short i = 0; i < genome.GetLength(); ++i)
        bits += genome.GetValue(i) != 0 ? '1' : '0';
    return bits;
}

// A genome whose 16 bits hold `value` (least significant first), so that a
// copy can be traced back to the individual it came from.
inline Genome* TaggedGenome(unsigned value, short populationNum = 0, short individualNum = 0)
{
    std::string bits;
    for (int i = 0; i < 16; ++i)
        bits += ((value >> i) & 1) ? '1' : '0';
    return GenomeFromBits(bits, populationNum, individualNum);
}

inline unsigned TagOf(const Genome& genome)
{
    unsigned value = 0;
    genome.DecodeInt(value, 0, 16);
    return value;
}

#endif
