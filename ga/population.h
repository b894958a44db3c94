#ifndef MORAVEL_GA_POPULATION_H
#define MORAVEL_GA_POPULATION_H

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "ga/individual.h"
#include "utils/filewriter.h"
#include "utils/iloggable.h"
#include "utils/observable.h"

class Experiment;
class IEvaluationContext;
class IGenOperator;
class wxDC;

// An ordered array of individuals with a generation number and the fitness
// statistics of its evaluation. As a loggable it writes the generation log
// (one line per evaluated individual); its observers are notified after every
// evaluated individual.
//
// Ownership: the population owns the individuals in its slots and destroys
// them with itself. GetIndividual lends a pointer. SetIndividual puts an
// individual into a slot and the population owns it from then on; the
// individual that was there before is NOT destroyed: it is released to the
// caller, who must already hold it (from GetIndividual) and delete or keep it.
// Replacing an individual therefore reads:
//   Individual* old = population->GetIndividual(k);
//   population->SetIndividual(k, replacement);
//   delete old;
//
// Threads: Evaluate and Test run in the evaluating worker thread. The view
// may meanwhile paint the population on the GUI thread and set the interrupt
// request: the statistics and the position that Paint shows are guarded by
// a lock, the interrupt request is atomic.
class Population : public ILoggable, public Observable
{
public:
    static const unsigned short DEFAULT_NUM_EPOCHS = 2;
    // mWorstFitness before any value exists.
    static constexpr float NO_WORST_FITNESS = 10000000.0f;

    // `size` slots; with `newIndividuals` slot i holds a new individual with a
    // random genome of `genomeLength` bits and lineage (curGeneration, i),
    // drawn in slot order; otherwise the slots are empty.
    Population(unsigned short size, unsigned short curGeneration, bool newIndividuals,
               unsigned short genomeLength);
    ~Population() override;

    unsigned short GetSize() const;
    unsigned short GetCurGeneration() const;
    void SetCurGeneration(unsigned short generation);
    unsigned short GetCurIndividual() const;
    void SetCurIndividual(unsigned short index);

    // The individual in slot i (borrowed); none for an empty slot or an
    // index beyond the size.
    Individual* GetIndividual(unsigned short i) const;
    // See the class comment: takes `individual`, releases the previous one.
    // An index beyond the size changes nothing.
    void SetIndividual(unsigned short i, Individual* individual);
    // Exchanges the individuals of two slots.
    void SwapIndividuals(unsigned short i, unsigned short j);
    // All slots in order (borrowed pointers, none for empty slots).
    std::vector<Individual*> GetIndividuals() const;

    Individual* GetBestIndividual() const;
    float GetMaxFitness() const;
    float GetAvgFitness() const;
    float GetWorstFitness() const;
    unsigned short GetNumEpochs() const;
    void SetNumEpochs(unsigned short numEpochs);

    // Request from the view during a population test: 0 none, 1 previous,
    // 2 next individual. Written by the GUI thread, read by the worker.
    void SetInterrupt(signed char interrupt);
    signed char GetInterrupted() const;

    // Evaluates the individuals from GetCurIndividual() (with `resume`) or
    // from the first one (statistics reset) to the last, notifying the
    // observers after each. A non-zero code of an individual is returned at
    // once with the position left at that individual, so that a resumed
    // evaluation starts again with it; -1 means the job was asked to end.
    // Afterwards the average is the mean over the whole population.
    signed char Evaluate(IEvaluationContext* evoModel, Experiment* experiment, bool resume);
    // Evaluates the current individual again and again until the job ends,
    // moving to the previous or next individual when the interrupt request
    // asks so (which also cuts the running evaluation short). Returns 0 when
    // the job ends, or an individual's positive code (the robot is then
    // disconnected).
    signed char Test(IEvaluationContext* evoModel, Experiment* experiment);
    // Draws the population panel (generation, position and statistics) at
    // `origin` within `size`.
    void Paint(wxDC& dc, wxPoint& origin, wxSize& size);

    // Applies each operator in array order to the genome pairs (0,1), (2,3),
    // ...; with an odd size the last individual takes part in none. Returns
    // the first non-zero result at once, and 1 for a missing operator,
    // individual or genome.
    signed char ApplyOperators(IGenOperator** operators, unsigned char count);

    // Writes the population file. The file takes the place of an existing
    // one only once it is complete, synced as `durability` says. 0, or 1
    // with a status line.
    signed char SaveToDisk(wxString path, ReplacingFile::Durability durability = ReplacingFile::SYNC) const;
    // Reads a population file with genomes of `genomeLength` bits; none on
    // failure (status line).
    static Population* LoadFromDisk(wxString path, unsigned short genomeLength);
    // Saves the best individual as an individual file (see
    // Individual::SaveToDisk). 1 when there is none.
    signed char SaveBestIndividual(wxString path,
                                   ReplacingFile::Durability durability = ReplacingFile::SYNC) const;

    // Generation log. StartLog writes the legend; Log writes the record of
    // the individual at GetCurIndividual(); EndLog writes nothing.
    void StartLog(Logger* logger) override;
    void Log(Logger* logger) override;
    void EndLog(Logger* logger) override;
    void LogLegenda(Logger* logger);

private:
    // What Paint shows, read under the lock.
    struct PaintState
    {
        unsigned short generation;
        unsigned short curIndividual;
        float maxFitness;
        float worstFitness;
        float avgFitness;
        bool avgIsRunningSum;
    };
    PaintState GetPaintState() const;

    std::atomic<signed char> mInterrupt;
    unsigned short mSize;
    unsigned short mCurGeneration;
    // Written by the evaluating worker (under mStatsMutex, with the
    // statistics), read by the view and the tests at any time.
    std::atomic<unsigned short> mCurIndividual;
    unsigned short mNumEpochs;
    std::vector<std::unique_ptr<Individual>> mIndividuals;
    Individual* mBestIndividual;
    float mMaxFitness;
    float mAvgFitness;
    float mWorstFitness;
    // True while mAvgFitness holds the running sum of an evaluation.
    bool mAvgIsRunningSum;
    // Guards the statistics and the position against Paint.
    mutable std::mutex mStatsMutex;
};

#endif
