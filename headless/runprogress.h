#ifndef MORAVEL_RUNPROGRESS_H
#define MORAVEL_RUNPROGRESS_H

#include <chrono>

#include <wx/string.h>

#include "utils/iobserver.h"

class ConsoleWriter;
class EvoModel;

// Prints one line per evaluated generation of an evolution run: generation,
// average and best fitness, time elapsed and an estimate of the time left.
// It observes the evolution driver, which notifies once per generation (on
// the worker thread, while the evaluated population is still the current one).
class RunProgress : public IObserver
{
public:
    // `writer` is borrowed.
    explicit RunProgress(ConsoleWriter* writer);

    // A run of `evoModel` (borrowed) begins now; registers as its observer.
    // The driver drops its observers when the run is cleaned up.
    void Begin(EvoModel* evoModel);

    void Update(Observable* observable, void* arg) override;

    // "Generation 4 done (5/20): average 0.412, best 0.733, elapsed 4.0 s,
    // left 12.0 s". `done` of `total` generations of this run are evaluated.
    static wxString FormatLine(unsigned int generation, unsigned int done, unsigned int total, float average,
                               float best, double elapsedSeconds);
    // Below a minute as seconds with tenths ("4.2 s"), else as h:mm:ss.
    static wxString FormatDuration(double seconds);

private:
    ConsoleWriter* mWriter;
    EvoModel* mEvoModel;
    unsigned int mFirstGeneration;
    std::chrono::steady_clock::time_point mStart;
};

#endif
