#ifndef MORAVEL_GA_IEVALUATIONCONTEXT_H
#define MORAVEL_GA_IEVALUATIONCONTEXT_H

class NeuralNetworkFactory;

// How individuals are evaluated: on the robot in real time, as fast as
// possible (simulated robots and data sets), or by a network that runs on
// the robot's own board.
enum EvoMode
{
    NORMAL = 0,
    SIMULATION = 1,
    EMBEDDED_NN = 2
};

// What the evaluation of individuals and populations needs from the job
// that runs it (the evolution driver): the timing of an epoch, the number of
// epochs, the evaluation mode, the network factory, whether the job may go
// on, and a way to ask the view for a repaint.
//
// Threads: everything is called from the worker thread that evaluates.
class IEvaluationContext
{
public:
    virtual ~IEvaluationContext() = default;
    // Lifetime of one epoch in seconds.
    virtual unsigned int GetLifetime() = 0;
    // Duration of one control cycle in milliseconds.
    virtual unsigned int GetCycleTime() = 0;
    virtual unsigned short GetNumEpochs() = 0;
    virtual EvoMode GetEvoMode() = 0;
    // The factory that turns genomes into networks (borrowed).
    virtual NeuralNetworkFactory* GetNNFactory() = 0;
    // False once the job has been asked to end; every loop polls it.
    virtual bool ContinueRun() = 0;
    // Asks the view for a repaint without waiting for it.
    virtual void NotifyView() = 0;
};

#endif
