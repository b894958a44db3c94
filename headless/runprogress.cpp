#include "headless/runprogress.h"

#include <cmath>

#include "app/evomodel.h"
#include "ga/population.h"
#include "headless/consolewriter.h"

RunProgress::RunProgress(ConsoleWriter* writer) : mWriter(writer), mEvoModel(nullptr), mFirstGeneration(0) {}

void RunProgress::Begin(EvoModel* evoModel)
{
    mEvoModel = evoModel;
    mStart = std::chrono::steady_clock::now();
    Population* population = evoModel ? evoModel->GetPopulation() : nullptr;
    mFirstGeneration = population ? population->GetCurGeneration() : 0;
    if (evoModel)
        evoModel->AddObserver(this);
}

void RunProgress::Update(Observable*, void*)
{
    if (!mEvoModel)
        return;
    Population* population = mEvoModel->GetPopulation();
    if (!population)
        return;
    const unsigned int generation = population->GetCurGeneration();
    const unsigned int limit = mEvoModel->GetNumGenerations();
    const unsigned int total = limit > mFirstGeneration ? limit - mFirstGeneration : 0;
    const unsigned int done = generation >= mFirstGeneration ? generation - mFirstGeneration + 1 : 1;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
    mWriter->WriteLine(FormatLine(generation, done, total, population->GetAvgFitness(), population->GetMaxFitness(),
                                  elapsed));
}

wxString RunProgress::FormatLine(unsigned int generation, unsigned int done, unsigned int total, float average,
                                 float best, double elapsedSeconds)
{
    // The time per generation so far, for the generations still to come.
    const unsigned int left = total > done ? total - done : 0;
    const double leftSeconds = done > 0 ? elapsedSeconds / done * left : 0.0;
    return wxString::Format("Generation %u done (%u/%u): average %.3f, best %.3f, elapsed %s, left %s", generation,
                            done, total, (double)average, (double)best, FormatDuration(elapsedSeconds),
                            FormatDuration(leftSeconds));
}

wxString RunProgress::FormatDuration(double seconds)
{
    if (!(seconds > 0.0))
        seconds = 0.0;
    // An estimate from a first generation that took no measurable time.
    if (seconds > 1e9)
        seconds = 1e9;
    // Short runs are the common case of the examples: tenths of a second.
    if (seconds < 59.95)
        return wxString::Format("%.1f s", seconds);
    const unsigned long long whole = (unsigned long long)std::llround(seconds);
    return wxString::Format("%llu:%02llu:%02llu", whole / 3600, (whole / 60) % 60, whole % 60);
}
