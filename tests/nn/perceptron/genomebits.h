/*
 * Builds genomes with chosen genes, so that a test can state the decoded weights; the uniform
 * builder goes through the explicit one.
 */
#ifndef MORAVEL_TESTS_NN_PERCEPTRON_GENOMEBITS_H
#define MORAVEL_TESTS_NN_PERCEPTRON_GENOMEBITS_H

#include <memory>
#include <vector>

#include "ga/genome.h"

// A genome holding exactly `bits`.
inline std::unique_ptr<Genome> GenomeOf(const std::vector<unsigned char>& bits)
{
    unsigned char* dna = new unsigned char[bits.size()];
    for (size_t i = 0; i < bits.size(); ++i)
        dna[i] = bits[i];
    // The length must fit 16 bits: 65536 genes would be passed as 0.
    return std::make_unique<Genome>((unsigned short)bits.size(), dna, 0, 0);
}

// A genome of `length` copies of `bit`.
inline std::unique_ptr<Genome> UniformGenome(unsigned short length, unsigned char bit)
{
    return GenomeOf(std::vector<unsigned char>(length, bit));
}

#endif
