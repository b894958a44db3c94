#ifndef MORAVEL_GA_INDIVIDUAL_H
#define MORAVEL_GA_INDIVIDUAL_H

#include <memory>

#include <wx/string.h>

#include "ga/genome.h"
#include "utils/filewriter.h"

class Experiment;
class IEvaluationContext;
class Logger;
class Population;
class wxTextFile;

// A genome with the results of its last evaluation: the mean fitness and,
// per epoch, the cycles run and the fitness earned. The individual owns its
// genome and epoch arrays.
//
// Evaluation codes: 0 success; -1 the job was asked to end (not an error);
// 10 the factory built no network from the genome; 11 the experiment has no
// embedded-network interface; 12 the settings allow no epoch (cycle time 0,
// more than 65535 cycles per epoch, a cycle time beyond 65535 ms for a board,
// or no experiment or factory); 13 the neural-activity file could not be
// written; 14 the robot's link is lost (see Evaluate); any other positive
// value comes from the experiment.
class Individual
{
public:
    // Evaluation by the embedded network after this many refused uploads ends
    // with the board's code.
    static const int MAX_GENOME_UPLOADS = 6;
    // The evaluation code of a neural-activity file that could not be written.
    static constexpr signed char ERR_ACTIVITY_FILE = 13;
    // The evaluation code of a robot whose link is lost.
    static constexpr signed char ERR_LINK_LOST = 14;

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

    // Writes the individual file (one genome line). The file takes the
    // place of an existing one only once it is complete, synced as
    // `durability` says. Returns 0, or 1 when it cannot be opened or
    // written (status line).
    signed char SaveToDisk(wxString path, ReplacingFile::Durability durability = ReplacingFile::SYNC) const;
    // Reads an individual file; none on failure (status line).
    static Individual* LoadFromDisk(wxString path, unsigned short genomeLength);

    // Writes the genome line into an open file. Returns 0, or 1 without a
    // genome or when the write fails.
    signed char WriteToFile(FileWriter* file) const;
    // Reads the genome line at the file's current line (see
    // Genome::ReadFromFile); none on failure.
    static Individual* ReadFromFile(wxTextFile* file, unsigned short genomeLength);

    // Builds a network from the genome and lets it drive the robot for the
    // driver's number of epochs (embedded evaluation in EMBEDDED_NN mode, the
    // normal one otherwise); the fitness is the mean epoch fitness. With a
    // `population` its interrupt request ends the running epoch and makes the
    // remaining ones score 0. `nnSavename` names the file that receives the
    // network's activity after every epoch (normal evaluation only). The
    // experiment holds the network only during the call. Worker thread only.
    //
    // Errors of the experiment's per-cycle operations are reported and the
    // epoch goes on, with one exception: a robot whose link was connected
    // when the evaluation began has lost it when the link reports itself not
    // connected (checked after every cycle, preparation step and embedded
    // epoch), or when the robot's operations (motor commands or sensor
    // reads) failed in every cycle of an epoch. The evaluation then ends at
    // once with ERR_LINK_LOST, since every later cycle would fail alike.
    signed char Evaluate(IEvaluationContext* evoModel, Experiment* experiment, Population* population,
                         wxString* nnSavename);

    // One generation-log record: "%d " per epoch (cycles), "%.3f " per epoch
    // (fitness), then "%.3f\n" (the fitness). Epochs never evaluated show 0.
    void Log(Logger* logger) const;

private:
    signed char NormalEvaluate(IEvaluationContext* evoModel, Experiment* experiment, Population* population,
                               wxString* nnSavename);
    signed char EmbeddedNNEvaluate(IEvaluationContext* evoModel, Experiment* experiment,
                                   Population* population);

    std::unique_ptr<Genome> mGenome;
    float mFitness;
    unsigned short mNumEpochs;
    std::unique_ptr<float[]> mEpochFitness;
    std::unique_ptr<unsigned short[]> mEpochCycles;
};

#endif
