/*
 * Keeps one generation of individuals and runs them through a robot experiment, gathering worst,
 * best and average fitness. Evaluate goes through the slots once and leaves a best individual and
 * a mean; Test repeats one slot until the job ends, moving on request. Both hand this population
 * to the individual's evaluation, so that a request made through SetInterrupt cuts the running
 * epoch short. Paint works from a copy of the figures taken under mStatsMutex, the lock that
 * Evaluate and Test hold while changing them.
 */
#include "ga/population.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/textfile.h>

#include "exp/experiment.h"
#include "ga/ievaluationcontext.h"
#include "ga/igenoperator.h"
#include "ga/parsedecimal.h"
#include "robot/robot.h"
#include "utils/evolutionpause.h"
#include "utils/filewriter.h"
#include "utils/ithread.h"
#include "utils/logger.h"
#include "utils/statusline.h"
#include "utils/textappend.h"

namespace
{
// A population of 60 genomes of a few hundred bits fits; larger ones take a
// write per this many bytes.
const size_t POPULATION_WRITE_BUFFER = 64 * 1024;
}

Population::Population(unsigned short size, unsigned short curGeneration, bool newIndividuals,
                       unsigned short genomeLength)
    : mInterrupt(0), mSize(size), mCurGeneration(curGeneration), mCurIndividual(0),
      mNumEpochs(DEFAULT_NUM_EPOCHS), mIndividuals(size), mBestIndividual(nullptr), mMaxFitness(0.0f),
      mAvgFitness(0.0f), mWorstFitness(NO_WORST_FITNESS), mAvgIsRunningSum(false)
{
    // With newIndividuals false, every slot stays null until it is filled, as LoadFromDisk does;
    // otherwise each genome is made with its generation and slot index.
    if (!newIndividuals)
        return;
    for (unsigned short i = 0; i < mSize; ++i)
        mIndividuals[i].reset(new Individual(new Genome(genomeLength, (short)curGeneration, (short)i)));
}

Population::~Population() = default;

unsigned short Population::GetSize() const
{
    return mSize;
}

unsigned short Population::GetCurGeneration() const
{
    return mCurGeneration;
}

void Population::SetCurGeneration(unsigned short generation)
{
    mCurGeneration = generation;
}

unsigned short Population::GetCurIndividual() const
{
    return mCurIndividual;
}

void Population::SetCurIndividual(unsigned short index)
{
    std::lock_guard<std::mutex> lock(mStatsMutex);
    mCurIndividual = index;
}

Individual* Population::GetIndividual(unsigned short i) const
{
    return i < mSize ? mIndividuals[i].get() : nullptr;
}

void Population::SetIndividual(unsigned short i, Individual* individual)
{
    if (i >= mSize)
        return;
    // Ownership of the old individual leaves the slot without destroying it. Emptying the slot
    // first also makes storing the same pointer again harmless, since the reset below then finds
    // nothing to delete.
    Individual* previous = mIndividuals[i].release();
    // The released individual is the caller's now and may be destroyed.
    if (previous == mBestIndividual && previous != individual)
        mBestIndividual = nullptr;
    mIndividuals[i].reset(individual);
}

// mBestIndividual points at the object and not at a slot, so it stays right after a swap. An index
// out of range makes the call do nothing.
void Population::SwapIndividuals(unsigned short i, unsigned short j)
{
    if (i < mSize && j < mSize)
        std::swap(mIndividuals[i], mIndividuals[j]);
}

std::vector<Individual*> Population::GetIndividuals() const
{
    std::vector<Individual*> individuals;
    individuals.reserve(mSize);
    for (const std::unique_ptr<Individual>& individual : mIndividuals)
        individuals.push_back(individual.get());
    return individuals;
}

Individual* Population::GetBestIndividual() const
{
    return mBestIndividual;
}

float Population::GetMaxFitness() const
{
    return mMaxFitness;
}

// While Evaluate is under way, or after it returned early, this is the plain sum of fitness so
// far; it becomes the mean after the last individual.
float Population::GetAvgFitness() const
{
    return mAvgFitness;
}

float Population::GetWorstFitness() const
{
    return mWorstFitness;
}

unsigned short Population::GetNumEpochs() const
{
    return mNumEpochs;
}

void Population::SetNumEpochs(unsigned short numEpochs)
{
    mNumEpochs = numEpochs;
}

void Population::SetInterrupt(signed char interrupt)
{
    // The store must come before the wake-up: a sleeper woken first could still read 0 and go back
    // to sleep.
    mInterrupt = interrupt;
    // An evaluation waiting for its next cycle sees the request at once.
    if (interrupt != 0)
        iWakeSleepers();
}

signed char Population::GetInterrupted() const
{
    return mInterrupt;
}

signed char Population::ApplyOperators(IGenOperator** operators, unsigned char count)
{
    if (count > 0 && !operators)
        return 1;
    for (unsigned char o = 0; o < count; ++o)
    {
        IGenOperator* op = operators[o];
        if (!op)
            return 1;
        // Pairs are neighbouring slots: size 5 gives 0-1 and 2-3 and leaves slot 4 untouched. One
        // operator finishes all pairs before the next begins, and a failure returns at once with
        // the pairs already done left changed.
        for (unsigned short p = 0; p < mSize / 2; ++p)
        {
            Individual* first = mIndividuals[2 * p].get();
            Individual* second = mIndividuals[2 * p + 1].get();
            if (!first || !second || !first->GetGenome() || !second->GetGenome())
                return 1;
            signed char code = op->Apply(first->GetGenome(), second->GetGenome());
            if (code != 0)
                return code;
        }
    }
    return 0;
}

signed char Population::SaveToDisk(wxString path, ReplacingFile::Durability durability) const
{
    ReplacingFile file;
    if (!file.Open(path, durability))
    {
        StatusLine("Population - Couldn't open file" + QuotedPath(path) + " for writing.");
        return 1;
    }
    // The genomes go out in one write (or a few for large populations).
    file.SetBuffered(POPULATION_WRITE_BUFFER);
    bool ok = file.Write(wxString::Format("%d %d\n", (int)mSize, (int)mCurGeneration));
    // Stops at the first failure. A false ok does not tell a missing genome from a failed write;
    // file.Failed() below does.
    for (unsigned short i = 0; ok && i < mSize; ++i)
        ok = mIndividuals[i] && mIndividuals[i]->WriteToFile(&file) == 0;
    // A missing individual would leave a file that cannot be read back.
    if (!ok && !file.Failed())
    {
        file.Discard();
        StatusLineErr("Population - Couldn't write file" + QuotedPath(path) + ": an individual has no genome.", 1);
        return 1;
    }
    if (!file.Commit() || !ok)
    {
        StatusLineErr("Population - Error while writing file" + QuotedPath(path) + ": " + file.GetErrorText() + ".", 1);
        return 1;
    }
    return 0;
}

Population* Population::LoadFromDisk(wxString path, unsigned short genomeLength)
{
    wxTextFile file;
    bool opened;
    {
        wxLogNull noLog;
        opened = wxFileExists(path) && file.Open(path);
    }
    if (!opened)
    {
        StatusLine("Population - Couldn't open file" + QuotedPath(path) + " for reading.");
        return nullptr;
    }

    // First line: "<size> <generation>". A size of 0 or one beyond 16 bits
    // is no size: such a population could not be used.
    const wxString first = file.GetLineCount() > 0 ? file.GetLine(0) : wxString();
    // For "60 12" the size is "60" and the rest " 12", trimmed to "12". Without a blank, find
    // gives npos: the whole line is read as the size and the generation is then refused as empty.
    // A leading blank makes the size empty, which fails first.
    const size_t blank = first.find(' ');
    unsigned long size = 0;
    if (!ParseUnsignedDecimal(first.substr(0, blank), 65535, size) || size == 0)
    {
        StatusLine("Population - Couldn't load, no size available.");
        return nullptr;
    }
    wxString rest = blank == wxString::npos ? wxString() : first.substr(blank);
    rest.Trim(false).Trim(true);
    unsigned long generation = 0;
    if (!ParseUnsignedDecimal(rest, 65535, generation))
    {
        StatusLine("Population - Couldn't load, no generation number available.");
        return nullptr;
    }

    // Held by a smart pointer so that a bad genome line below destroys the half-filled population
    // on return.
    std::unique_ptr<Population> population(
        new Population((unsigned short)size, (unsigned short)generation, false, genomeLength));
    file.GoToLine(1);
    for (unsigned short i = 0; i < population->mSize; ++i)
    {
        Individual* individual = Individual::ReadFromFile(&file, genomeLength);
        if (!individual)
        {
            StatusLine("Population - Couldn't load population, are you sure this is a valid i population?");
            return nullptr;
        }
        population->mIndividuals[i].reset(individual);
    }
    return population.release();
}

signed char Population::SaveBestIndividual(wxString path, ReplacingFile::Durability durability) const
{
    if (!mBestIndividual)
    {
        StatusLine("Population - Couldn't save best individual, there is none.");
        return 1;
    }
    return mBestIndividual->SaveToDisk(path, durability);
}

void Population::StartLog(Logger* logger)
{
    LogLegenda(logger);
}

void Population::Log(Logger* logger)
{
    Individual* individual = GetIndividual(mCurIndividual);
    if (!logger || !individual)
        return;
    // The index goes out without a line break, because the individual's own record follows on the
    // same line and ends it.
    std::string number;
    AppendInteger(number, mCurIndividual);
    number += ' ';
    logger->WriteText(number);
    individual->Log(logger);
}

void Population::EndLog(Logger*)
{
}

void Population::LogLegenda(Logger* logger)
{
    // The number after # tells how many columns stand under that name. It comes from this
    // population's mNumEpochs while the records use the individual's, so the two must agree for
    // the legend to fit.
    if (logger)
        logger->WriteString(wxString::Format("numIndividual\tEpochCycles#%d\tEpochFitness#%d\tFitness\n",
                                             (int)mNumEpochs, (int)mNumEpochs));
}

signed char Population::Evaluate(IEvaluationContext* evoModel, Experiment* experiment, bool resume)
{
    if (!evoModel || !experiment)
        return 12;
    // Only an evolution evaluates a population's generations; a robot that
    // asks for the evolution to pause (the airship's battery alert) is heard
    // while this thread is marked.
    EvolutionScope evolution;
    Robot* robot = experiment->GetRobot();
    if (resume)
    {
        StatusLine(wxString::Format("Resuming evaluation from individual %d", (int)mCurIndividual));
    }
    else
    {
        std::lock_guard<std::mutex> lock(mStatsMutex);
        mMaxFitness = 0.0f;
        mWorstFitness = NO_WORST_FITNESS;
        mAvgFitness = 0.0f;
        mAvgIsRunningSum = true;
        mCurIndividual = 0;
        // Slot 0 counts as best until beaten, so a generation in which no fitness exceeds 0 still
        // has a best individual. The strict comparison further down keeps the earlier one on a
        // tie.
        mBestIndividual = GetIndividual(0);
    }

    while (mCurIndividual < mSize)
    {
        StatusLinePlainNumber("Individual ", mCurIndividual);
        Individual* individual = mIndividuals[mCurIndividual].get();
        if (!individual)
            return 10;
        const signed char code = individual->Evaluate(evoModel, experiment, this, nullptr);
        // The index and the running sum are left as they stand, so a later call with resume
        // evaluates this same individual again and adds to the same sum.
        if (code != 0)
            return code;

        const float fitness = individual->GetFitness();
        {
            std::lock_guard<std::mutex> lock(mStatsMutex);
            if (fitness > mMaxFitness)
            {
                mMaxFitness = fitness;
                mBestIndividual = individual;
            }
            if (fitness < mWorstFitness)
                mWorstFitness = fitness;
            // Fitness 0.2, 0.5 and 0.4 leave worst 0.2, best 0.5 and a sum of 1.1, which the
            // division after the loop turns into about 0.367.
            mAvgFitness += fitness;
        }
        // The lock is given up before observers run: one that calls GetPaintState on this thread
        // would otherwise wait for itself. The index advances later, so a Log call from an
        // observer still names the individual just evaluated.
        SetChanged();
        NotifyObservers();
        evoModel->NotifyView();
        if (robot && !robot->BatteriesOK())
            robot->ChangeBatteries();
        std::lock_guard<std::mutex> lock(mStatsMutex);
        ++mCurIndividual;
    }

    std::lock_guard<std::mutex> lock(mStatsMutex);
    if (mSize > 0)
        mAvgFitness /= mSize;
    mAvgIsRunningSum = false;
    return 0;
}

// Evaluates the current slot over and over and follows the requests set by SetInterrupt: 1 steps
// back, 2 steps forward, another non-zero value runs the slot again. mBestIndividual and the
// average are not touched. Being asked to end counts as success and gives 0.
signed char Population::Test(IEvaluationContext* evoModel, Experiment* experiment)
{
    if (!evoModel || !experiment)
        return 12;
    Robot* robot = experiment->GetRobot();
    {
        std::lock_guard<std::mutex> lock(mStatsMutex);
        mMaxFitness = 0.0f;
        mWorstFitness = NO_WORST_FITNESS;
        mCurIndividual = 0;
    }
    // Drops a request left from before, which would cut the first evaluation short and could move
    // the index.
    mInterrupt = 0;

    while (evoModel->ContinueRun())
    {
        StatusLinePlainNumber("Individual ", mCurIndividual);
        Individual* individual = GetIndividual(mCurIndividual);
        const signed char code = individual ? individual->Evaluate(evoModel, experiment, this, nullptr) : 10;
        if (code > 0)
        {
            if (robot)
                robot->Disconnect();
            return code;
        }
        // Asked to end: the cut-short evaluation counts for nothing.
        if (code < 0)
            break;

        // Taking the request and clearing it is one step, so that a request
        // made meanwhile is kept for the next round.
        const signed char request = mInterrupt.exchange(0);
        {
            std::lock_guard<std::mutex> lock(mStatsMutex);
            // A round with a pending request is left out of the statistics, since its epochs may
            // have been cut short.
            if (request == 0)
            {
                const float fitness = individual->GetFitness();
                if (fitness > mMaxFitness)
                    mMaxFitness = fitness;
                if (fitness < mWorstFitness)
                    mWorstFitness = fitness;
            }
            else if (request == 1)
            {
                // Slot 0 has nothing before it, so it runs again. Request 2 is bounded likewise:
                // with size 60, index 58 becomes 59 and 59 stays.
                if (mCurIndividual > 0)
                    --mCurIndividual;
            }
            else if (request == 2)
            {
                if (mCurIndividual + 1 < mSize)
                    ++mCurIndividual;
            }
        }
        SetChanged();
        NotifyObservers();
        evoModel->NotifyView();
        if (robot && !robot->BatteriesOK())
            robot->ChangeBatteries();
    }
    return 0;
}

Population::PaintState Population::GetPaintState() const
{
    // One lock over all the fields keeps them from the same moment. Read apart, a sum of 30 could
    // be paired with avgIsRunningSum false and be shown as a mean.
    std::lock_guard<std::mutex> lock(mStatsMutex);
    PaintState state;
    state.generation = mCurGeneration;
    state.curIndividual = mCurIndividual;
    state.maxFitness = mMaxFitness;
    state.worstFitness = mWorstFitness;
    state.avgFitness = mAvgFitness;
    state.avgIsRunningSum = mAvgIsRunningSum;
    return state;
}

void Population::Paint(wxDC& dc, wxPoint& origin, wxSize&)
{
    const PaintState state = GetPaintState();
    const int x = origin.x;
    const int y = origin.y;

    wxFont font = dc.GetFont();
    if (font.IsOk())
    {
        font.SetWeight(wxFONTWEIGHT_BOLD);
        dc.SetFont(font);
    }
    dc.DrawText("Population", x + 10, y + 15);
    if (font.IsOk())
    {
        font.SetWeight(wxFONTWEIGHT_NORMAL);
        dc.SetFont(font);
    }

    // The values stand in one column right of the widest label.
    int valueX = 0;
    for (const char* label : {"Generation:", "Individual:", "Worst fitness:", "Best fitness:", "Average:"})
        valueX = std::max(valueX, dc.GetTextExtent(label).GetWidth());
    valueX += x + 10 + 12;
    int row = y + 45;
    // The row advances for an empty value too, so a label without a value keeps its place.
    const auto drawRow = [&](const wxString& label, const wxString& value) {
        dc.DrawText(label, x + 10, row);
        if (!value.empty())
            dc.DrawText(value, valueX, row);
        row += 20;
    };

    drawRow("Generation:", wxString::Format("%d", (int)state.generation));
    // After an evaluation the position is one past the last individual.
    const int shown = state.curIndividual < mSize ? state.curIndividual + 1 : mSize;
    // With 60 individuals, index 0 shows as 1 of 60, and both 59 and 60 show as 60 of 60.
    drawRow("Individual:", wxString::Format("%d of %d", shown, (int)mSize));
    drawRow("Worst fitness:", state.worstFitness < NO_WORST_FITNESS
                                  ? wxString::Format("%.03f", (double)state.worstFitness)
                                  : wxString());
    drawRow("Best fitness:",
            state.maxFitness > 0.0f ? wxString::Format("%.03f", (double)state.maxFitness) : wxString());

    // The mean of the individuals evaluated so far: during an evaluation the
    // running sum over their number, afterwards the final mean.
    wxString average;
    // A running sum of 1.2 at index 4 shows 0.300. At index 0 with a running sum, or when the
    // figure is 0 or below, the value stays blank.
    if (state.avgFitness > 0.0f)
    {
        if (!state.avgIsRunningSum)
            average = wxString::Format("%.03f", (double)state.avgFitness);
        else if (state.curIndividual > 0)
            average = wxString::Format("%.03f", (double)(state.avgFitness / state.curIndividual));
    }
    drawRow("Average:", average);
}
