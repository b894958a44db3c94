#ifndef MORAVEL_GA_INDIVIDUAL_H
#define MORAVEL_GA_INDIVIDUAL_H

#include <memory>

#include <wx/string.h>

#include "ga/genome.h"

class Logger;
class wxFile;
class wxTextFile;

// A genome with the results of its last evaluation: the mean fitness and,
// per epoch, the cycles run and the fitness earned. The individual owns its
// genome and epoch arrays.
class Individual
{
public:
    // Takes ownership of `genome` (may be none).
    explicit Individual(Genome* genome);
    Individual(const Individual&) = delete;
    Individual& operator=(const Individual&) = delete;

    Genome* GetGenome() const;
    // Takes ownership of `genome` and destroys the previous one (unless it is
    // the same genome).
    void SetGenome(Genome* genome);

    float GetFitness() const;
    void SetFitness(float fitness);
    unsigned short GetNumEpochs() const;
    // Per-epoch results of the last evaluation; none before the first one.
    float* GetEpochFitness() const;
    unsigned short* GetEpochCycles() const;

    // Starts a new record of `numEpochs` epochs: fitness 0, both epoch arrays
    // created with zeros.
    void ResetEpochs(unsigned short numEpochs);
    // Stores one epoch's result; ignored for an epoch that has no slot.
    void SetEpochResult(unsigned short epoch, unsigned short cycles, float fitness);

    // Writes the individual file (one genome line), replacing the file.
    // Returns 0, or 1 when it cannot be opened or written (status line).
    signed char SaveToDisk(wxString path) const;
    // Reads an individual file; none on failure (status line).
    static Individual* LoadFromDisk(wxString path, unsigned short genomeLength);

    // Writes the genome line into an open file. Returns 0, or 1 without a
    // genome or when the write fails.
    signed char WriteToFile(wxFile* file) const;
    // Reads the genome line at the file's current line (see
    // Genome::ReadFromFile); none on failure.
    static Individual* ReadFromFile(wxTextFile* file, unsigned short genomeLength);

    // One generation-log record: "%d " per epoch (cycles), "%.3f " per epoch
    // (fitness), then "%.3f\n" (the fitness). Epochs never evaluated show 0.
    void Log(Logger* logger) const;

private:
    std::unique_ptr<Genome> mGenome;
    float mFitness;
    unsigned short mNumEpochs;
    std::unique_ptr<float[]> mEpochFitness;
    std::unique_ptr<unsigned short[]> mEpochCycles;
};

#endif
