#ifndef MORAVEL_FITNESSPLOT_H
#define MORAVEL_FITNESSPLOT_H

#include <vector>

#include "app/fitnesschart.h"
#include "app/fitnesshistory.h"

// The evolution page's plot of the best, average and worst fitness per
// generation of the current run.
class FitnessPlot : public FitnessChart
{
public:
    explicit FitnessPlot(const std::vector<FitnessRecord>& records)
        : FitnessChart(RUN_CHART_TITLE, RunCurves(records))
    {
    }
};

#endif
