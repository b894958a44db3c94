/*
 * Turns each notice from the evolution driver into one console line. Begin records the start time
 * and the generation the run starts from, and Update measures progress against both, so the counts
 * and the time left cover this run alone, even when the population does not start at generation 0.
 */
#include "headless/runprogress.h"

#include "app/evomodel.h"
#include "app/runestimate.h"
#include "ga/population.h"
#include "headless/consolewriter.h"

RunProgress::RunProgress(ConsoleWriter* writer) : mWriter(writer), mEvoModel(nullptr), mFirstGeneration(0) {}

void RunProgress::Begin(EvoModel* evoModel)
{
    mEvoModel = evoModel;
    mStart = std::chrono::steady_clock::now();
    Population* population = evoModel ? evoModel->GetPopulation() : nullptr;
    mFirstGeneration = population ? population->GetCurGeneration() : 0;
    // Registered last, so the first notice finds the start time and first generation set.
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
    // Starting at generation 5 with a limit of 20, total is 15, and the end of generation 7 gives
    // done = 3. The comparisons keep the unsigned subtractions from wrapping round.
    const unsigned int total = limit > mFirstGeneration ? limit - mFirstGeneration : 0;
    const unsigned int done = generation >= mFirstGeneration ? generation - mFirstGeneration + 1 : 1;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
    mWriter->WriteLine(FormatLine(generation, done, total, population->GetAvgFitness(), population->GetMaxFitness(),
                                  elapsed));
}

wxString RunProgress::FormatLine(unsigned int generation, unsigned int done, unsigned int total, float average,
                                 float best, double elapsedSeconds)
{
    return wxString::Format("Generation %u done (%u/%u): average %.3f, best %.3f, elapsed %s, left %s", generation,
                            done, total, (double)average, (double)best, FormatDuration(elapsedSeconds),
                            FormatDuration(EstimateSecondsLeft(elapsedSeconds, done, total)));
}

wxString RunProgress::FormatDuration(double seconds)
{
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    return ::FormatDuration(seconds);
}
