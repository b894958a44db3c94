#include "ga/individual.h"

#include <cstdio>
#include <functional>
#include <string>

#include <wx/log.h>
#include <wx/textfile.h>

#include "exp/experiment.h"
#include "exp/iembeddednnexperiment.h"
#include "ga/ievaluationcontext.h"
#include "ga/pacer.h"
#include "ga/population.h"
#include "nn/neuralnetwork.h"
#include "nn/neuralnetworkfactory.h"
#include "robot/robot.h"
#include "utils/filewriter.h"
#include "utils/ithread.h"
#include "utils/logger.h"
#include "utils/statusline.h"
#include "utils/textappend.h"

namespace
{
// The status lines of every epoch are built without printf, in one buffer
// per thread that keeps its memory: `text` to begin with.
std::string& StartLine(const char* text)
{
    static thread_local std::string line;
    line.assign(text);
    return line;
}

// "-- <cycles> cycles, fitness <fitness>" (three decimals).
void EpochResultLine(unsigned short cycles, float fitness)
{
    std::string& line = StartLine("-- ");
    AppendInteger(line, cycles);
    line += " cycles, fitness ";
    AppendDecimals(line, (double)fitness, 3);
    StatusLinePlain(line);
}

// "- Fitness: <fitness>" (three decimals).
void FitnessLine(float fitness)
{
    std::string& line = StartLine("- Fitness: ");
    AppendDecimals(line, (double)fitness, 3);
    StatusLinePlain(line);
}

bool Interrupted(Population* population)
{
    return population && population->GetInterrupted() != 0;
}

// Detaches the network from the experiment before the factory takes it
// back (for the next individual's network), so that the experiment never
// holds a network that is gone or reused.
void ReleaseNetwork(Experiment* experiment, NeuralNetworkFactory* factory, std::unique_ptr<NeuralNetwork>& network)
{
    experiment->SetNeuralNetwork(nullptr);
    factory->Recycle(network.release());
}

// The settings of the driver as an epoch timing; an epoch that cannot be
// run is reported and gives false.
bool GetEpochTiming(IEvaluationContext* evoModel, bool embedded, EpochTiming& timing)
{
    const unsigned int lifetime = evoModel->GetLifetime();
    const unsigned int cycleTime = evoModel->GetCycleTime();
    timing = EpochTiming::From(lifetime, cycleTime);
    if (timing.valid && (!embedded || cycleTime <= 65535u))
        return true;
    StatusLine(wxString::Format("Individual - Can't evaluate with a lifetime of %u s and a cycle time of %u ms: "
                                "the cycle time must be at least 1 ms%s and an epoch can have at most 65535 "
                                "cycles.",
                                lifetime, cycleTime, embedded ? " and at most 65535 ms" : ""));
    return false;
}

// Watches the robot's link during an evaluation. Only a link that was
// connected when the evaluation began can be lost: a robot without one (the
// dummy robot, data sets) has nothing to lose.
class LinkWatch
{
public:
    explicit LinkWatch(Robot* robot) : mRobot(robot), mWatched(robot && robot->IsLinkConnected()) {}
    bool Lost() const { return mWatched && !mRobot->IsLinkConnected(); }
    // Every one of `cycles` (at least one) cycles had a failing robot operation.
    bool AllFailed(unsigned int cycles, unsigned int failed) const { return mWatched && cycles > 0 && failed == cycles; }

private:
    Robot* mRobot;
    bool mWatched;
};

// The preparation phase of an epoch: InitEpoch(0), InitEpoch(1), ... one
// step per cycle until the experiment needs no more, the job is asked to end,
// the population is interrupted or the link is lost. Paced steps yield the
// processor once each; simulated ones run straight on.
void PrepareEpoch(IEvaluationContext* evoModel, Experiment* experiment, Population* population,
                  double cycleTime, bool paced, const LinkWatch& link)
{
    Robot* robot = experiment->GetRobot();
    Pacer pacer(cycleTime, paced);
    pacer.Start();
    // Made once: a lambda passed as it is would become a new std::function
    // at every step.
    const std::function<bool(double)> stop = [&](double) {
        return !evoModel->ContinueRun() || Interrupted(population);
    };
    unsigned short step = 0;
    bool more = true;
    while (more && pacer.WaitForStep(stop))
    {
        more = experiment->InitEpoch(step) != 0;
        if (robot)
            robot->NotifyObservers();
        evoModel->NotifyView();
        if (link.Lost())
            return;
        if (paced)
            iYield();
        ++step;
    }
}
} // namespace

Individual::Individual(Genome* genome)
    : mGenome(genome), mFitness(0.0f), mNumEpochs(2)
{
}

Genome* Individual::GetGenome() const
{
    return mGenome.get();
}

void Individual::SetGenome(Genome* genome)
{
    if (genome != mGenome.get())
        mGenome.reset(genome);
}

float Individual::GetFitness() const
{
    return mFitness;
}

void Individual::SetFitness(float fitness)
{
    mFitness = fitness;
}

unsigned short Individual::GetNumEpochs() const
{
    return mNumEpochs;
}

float* Individual::GetEpochFitness() const
{
    return mEpochFitness.get();
}

unsigned short* Individual::GetEpochCycles() const
{
    return mEpochCycles.get();
}

void Individual::ResetEpochs(unsigned short numEpochs)
{
    mFitness = 0.0f;
    mNumEpochs = numEpochs;
    mEpochFitness.reset(new float[numEpochs]());
    mEpochCycles.reset(new unsigned short[numEpochs]());
}

void Individual::SetEpochResult(unsigned short epoch, unsigned short cycles, float fitness)
{
    if (!mEpochFitness || !mEpochCycles || epoch >= mNumEpochs)
        return;
    mEpochCycles[epoch] = cycles;
    mEpochFitness[epoch] = fitness;
}

signed char Individual::SaveToDisk(wxString path, ReplacingFile::Durability durability) const
{
    ReplacingFile file;
    if (!file.Open(path, durability))
    {
        StatusLine("Individual - Couldn't open file" + QuotedPath(path) + " for writing.");
        return 1;
    }
    const bool written = WriteToFile(&file) == 0;
    if (!file.Commit() || !written)
    {
        StatusLineErr("Individual - Error while writing file" + QuotedPath(path) + ": " + file.GetErrorText() + ".", 1);
        return 1;
    }
    return 0;
}

Individual* Individual::LoadFromDisk(wxString path, unsigned short genomeLength)
{
    wxTextFile file;
    bool opened;
    {
        wxLogNull noLog;
        opened = wxFileExists(path) && file.Open(path);
    }
    if (!opened)
    {
        StatusLine("Individual - Couldn't open file" + QuotedPath(path) + " for reading.");
        return nullptr;
    }
    file.GoToLine(0);
    return ReadFromFile(&file, genomeLength);
}

signed char Individual::WriteToFile(FileWriter* file) const
{
    if (!mGenome)
        return 1;
    return mGenome->WriteToFile(file);
}

Individual* Individual::ReadFromFile(wxTextFile* file, unsigned short genomeLength)
{
    Genome* genome = Genome::ReadFromFile(file, genomeLength);
    if (!genome)
        return nullptr;
    return new Individual(genome);
}

void Individual::Log(Logger* logger) const
{
    if (!logger)
        return;
    // Built in one buffer: a record per individual, many per second.
    std::string line;
    line.reserve(16 + 12 * (size_t)mNumEpochs);
    for (unsigned short e = 0; e < mNumEpochs; ++e)
    {
        AppendInteger(line, mEpochCycles ? (int)mEpochCycles[e] : 0);
        line += ' ';
    }
    for (unsigned short e = 0; e < mNumEpochs; ++e)
    {
        AppendDecimals(line, mEpochFitness ? (double)mEpochFitness[e] : 0.0, 3);
        line += ' ';
    }
    AppendDecimals(line, (double)mFitness, 3);
    line += '\n';
    logger->WriteText(line);
}

signed char Individual::Evaluate(IEvaluationContext* evoModel, Experiment* experiment, Population* population,
                                 wxString* nnSavename)
{
    if (!evoModel || !experiment || !evoModel->GetNNFactory())
    {
        StatusLine("Individual - Can't evaluate without an experiment and a network factory.");
        return 12;
    }
    if (evoModel->GetEvoMode() == EMBEDDED_NN)
        return EmbeddedNNEvaluate(evoModel, experiment, population);
    return NormalEvaluate(evoModel, experiment, population, nnSavename);
}

signed char Individual::NormalEvaluate(IEvaluationContext* evoModel, Experiment* experiment,
                                       Population* population, wxString* nnSavename)
{
    EpochTiming timing;
    if (!GetEpochTiming(evoModel, false, timing))
        return 12;
    const unsigned short numCycles = timing.numCycles;
    const double lifetime = (double)timing.lifetimeMs;
    const double cycleTime = (double)timing.cycleTimeMs;
    const bool simulation = evoModel->GetEvoMode() == SIMULATION;

    StatusLinePlainNumber("-- NumCycles: ", numCycles, " ");
    ResetEpochs(evoModel->GetNumEpochs());

    NeuralNetworkFactory* factory = evoModel->GetNNFactory();
    std::unique_ptr<NeuralNetwork> network(factory->Create(mGenome.get()));
    if (!network)
        return 10;
    experiment->SetNeuralNetwork(network.get());
    network->AllocActivityStorage(timing.storageCycles);

    Robot* robot = experiment->GetRobot();
    const LinkWatch link(robot);
    for (unsigned short epoch = 0; epoch < mNumEpochs; ++epoch)
    {
        StatusLinePlainNumber("-- Epoch ", epoch);
        StatusLinePlain(StartLine("--- InitEpoch"));
        PrepareEpoch(evoModel, experiment, population, cycleTime, !simulation, link);
        if (link.Lost())
        {
            ReleaseNetwork(experiment, factory, network);
            return ERR_LINK_LOST;
        }

        StatusLinePlain(StartLine("--- Live"));
        Pacer pacer(cycleTime, !simulation);
        pacer.Start();
        double sum = 0.0;
        unsigned short cycle = 0;
        signed char code = experiment->InitNeuralNetwork(network.get());
        if (code != 0)
            StatusLineErr("Experiement - Error while initializing neural network.", code);

        // A simulated epoch runs its cycles however long they take, so that
        // its result does not depend on the speed of the machine.
        const double deadline = simulation ? std::numeric_limits<double>::infinity() : lifetime;
        const std::function<bool(double)> stop = [&](double now) {
            return now >= deadline || !evoModel->ContinueRun() || Interrupted(population);
        };
        // Cycles run and cycles whose robot operations failed.
        unsigned int executed = 0;
        unsigned int robotFailures = 0;
        bool lost = false;
        while (cycle < numCycles)
        {
            if (!pacer.WaitForStep(stop, deadline))
                break;
            ++executed;
            network->SetCurrentCycle(cycle);
            bool robotFailed = false;
            code = experiment->ProcessNNOutput();
            if (code != 0)
            {
                StatusLineErr("Individual - Error while processing neural network output.", code);
                robotFailed = true;
            }
            code = experiment->ReadSensors();
            if (code != 0)
            {
                StatusLineErr("Individual - Error while reading sensor data.", code);
                robotFailed = true;
            }
            if (robotFailed)
            {
                ++robotFailures;
                if (link.Lost())
                {
                    lost = true;
                    break;
                }
            }
            code = experiment->SetNNInput();
            if (code != 0)
                StatusLineErr("Individual - Error while setting neural network input.", code);
            network->Compute();
            sum += experiment->ComputeFitness();
            if (experiment->KillIndividual())
            {
                StatusLine("--- KILLED!");
                break;
            }
            if (robot)
                robot->NotifyObservers();
            experiment->NotifyObservers();
            evoModel->NotifyView();
            // Real-time cycles hand the processor over once each; simulated
            // ones run straight on (the pacer lets nothing else wait for them).
            if (!simulation)
                iYield();
            ++cycle;
        }

        if (!evoModel->ContinueRun())
        {
            ReleaseNetwork(experiment, factory, network);
            return -1;
        }
        if (lost || link.AllFailed(executed, robotFailures))
        {
            ReleaseNetwork(experiment, factory, network);
            return ERR_LINK_LOST;
        }
        if (nnSavename && network->SaveActivity(*nnSavename) != 0)
        {
            ReleaseNetwork(experiment, factory, network);
            return ERR_ACTIVITY_FILE;
        }

        // Normalised by the time lived: cycle x T / t cycles is what the
        // individual would have run in its whole lifetime at its actual pace.
        float fitness = 0.0f;
        if (simulation)
            fitness = numCycles > 0 ? (float)(sum / numCycles) : 0.0f;
        else if (cycle > 0)
            fitness = (float)(sum / ((double)cycle * lifetime / pacer.GetLastReading()));
        SetEpochResult(epoch, cycle, fitness);
        mFitness += fitness;
        EpochResultLine(cycle, fitness);
    }

    if (mNumEpochs > 0)
        mFitness /= mNumEpochs;
    FitnessLine(mFitness);
    ReleaseNetwork(experiment, factory, network);
    return 0;
}

signed char Individual::EmbeddedNNEvaluate(IEvaluationContext* evoModel, Experiment* experiment,
                                           Population* population)
{
    EpochTiming timing;
    if (!GetEpochTiming(evoModel, true, timing))
        return 12;
    const unsigned short numCycles = timing.numCycles;
    const unsigned short cycleTime = (unsigned short)timing.cycleTimeMs;

    StatusLinePlainNumber("-- NumCycles: ", numCycles, " ");
    mFitness = 0.0f;
    IEmbeddedNNExperiment* embedded = dynamic_cast<IEmbeddedNNExperiment*>(experiment);
    if (!embedded)
    {
        StatusLine("Individual - The selected experiment has no IEmbeddedNNExperiment interface.");
        return 11;
    }

    ResetEpochs(evoModel->GetNumEpochs());
    NeuralNetworkFactory* factory = evoModel->GetNNFactory();
    std::unique_ptr<NeuralNetwork> network(factory->Create(mGenome.get()));
    if (!network)
        return 10;
    experiment->SetNeuralNetwork(network.get());

    for (int upload = 1;; ++upload)
    {
        const signed char code = embedded->SetEmbeddedGenome();
        if (code == 0)
            break;
        if (upload >= MAX_GENOME_UPLOADS)
        {
            ReleaseNetwork(experiment, factory, network);
            return code;
        }
    }
    network->AllocActivityStorage(timing.storageCycles);

    const LinkWatch link(experiment->GetRobot());
    unsigned short epoch = 0;
    while (epoch < mNumEpochs)
    {
        StatusLinePlainNumber("-- Epoch ", epoch);
        StatusLinePlain(StartLine("--- InitEpoch"));
        PrepareEpoch(evoModel, experiment, population, (double)cycleTime, true, link);
        if (link.Lost())
        {
            ReleaseNetwork(experiment, factory, network);
            return ERR_LINK_LOST;
        }

        StatusLine(wxString::Format("--- StartEmbeddedEpoch (numCycles=%d, cycleTime=%dms, waiting for %ds)",
                                    (int)numCycles, (int)cycleTime,
                                    (int)((unsigned long)numCycles * cycleTime / 1000)));
        const signed char code = embedded->StartEmbeddedEpoch(numCycles, cycleTime);
        if (code != 0)
        {
            if (!evoModel->ContinueRun())
            {
                ReleaseNetwork(experiment, factory, network);
                return -1;
            }
            // Repeating an epoch on a board that can no longer be reached
            // would go on for ever.
            if (link.Lost())
            {
                ReleaseNetwork(experiment, factory, network);
                return ERR_LINK_LOST;
            }
            SetEpochResult(epoch, 0, 0.0f);
            StatusLine("-- Repeating the same epoch a second time.");
            continue;
        }

        const float fitness = numCycles > 0 ? embedded->GetEmbeddedFitness() / numCycles : 0.0f;
        if (!evoModel->ContinueRun())
        {
            ReleaseNetwork(experiment, factory, network);
            return -1;
        }
        const unsigned short cycles = embedded->GetActualEmbeddedNumCycles();
        SetEpochResult(epoch, cycles, fitness);
        mFitness += fitness;
        EpochResultLine(cycles, fitness);
        ++epoch;
    }

    if (mNumEpochs > 0)
        mFitness /= mNumEpochs;
    FitnessLine(mFitness);
    ReleaseNetwork(experiment, factory, network);
    return 0;
}
