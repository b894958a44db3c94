#ifndef MORAVEL_FITNESSHISTORY_H
#define MORAVEL_FITNESSHISTORY_H

#include <mutex>
#include <vector>

// The fitness statistics of one evaluated generation.
struct FitnessRecord
{
    unsigned short generation;
    float best;
    float average;
    float worst;
};

// The best, average and worst fitness of every generation of the current
// evolution run, in the order the generations were evaluated. The evolution
// driver appends a record after each generation and clears the history when
// a run starts that does not resume a paused one; the evolution view reads
// it to draw the fitness plot.
//
// Threads: every operation may be called from any thread; the reader gets a
// copy, so it never sees a record being written.
class FitnessHistory
{
public:
    FitnessHistory() = default;
    FitnessHistory(const FitnessHistory&) = delete;
    FitnessHistory& operator=(const FitnessHistory&) = delete;

    void Clear();
    // Appends the record of `generation`. A generation that is already the
    // last one recorded (evaluated again after a resumption) replaces that
    // record instead of adding a second point for it.
    void Append(unsigned short generation, float best, float average, float worst);
    std::vector<FitnessRecord> GetRecords() const;
    size_t GetSize() const;

private:
    mutable std::mutex mMutex;
    std::vector<FitnessRecord> mRecords;
};

#endif
