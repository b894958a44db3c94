#ifndef MORAVEL_EXP_IEMBEDDEDNNEXPERIMENT_H
#define MORAVEL_EXP_IEMBEDDEDNNEXPERIMENT_H

// An experiment whose network runs on the robot's own microcontroller
// board. A concrete experiment derives from it in addition to Experiment.
class IEmbeddedNNExperiment
{
public:
    virtual ~IEmbeddedNNExperiment() = default;

    // Sends the genome buffer of the current (embedded) network to the board; 0 on success.
    virtual signed char SetEmbeddedGenome() = 0;
    // Lets the board run the network for `numCycles` cycles of `cycleTime`
    // milliseconds; returns when the board reports the end of the epoch.
    virtual signed char StartEmbeddedEpoch(unsigned short numCycles, unsigned short cycleTime) = 0;
    // The fitness the board summed over the epoch just run.
    virtual float GetEmbeddedFitness() = 0;
    // The number of cycles the board actually ran in that epoch.
    virtual unsigned short GetActualEmbeddedNumCycles() = 0;
};

#endif
