#ifndef MORAVEL_ARENA_RESPONSETABLE_H
#define MORAVEL_ARENA_RESPONSETABLE_H

#include <initializer_list>
#include <utility>
#include <vector>

// A measured sensor response: (input, reading) points in ascending input
// order, linearly interpolated, held at the first and last reading outside.
class ResponseTable
{
public:
    ResponseTable() = default;
    ResponseTable(std::initializer_list<std::pair<double, double>> points);

    double Eval(double x) const;
    // The same table with every input multiplied by `factor`.
    ResponseTable ScaledInput(double factor) const;
    // Input of the last point (beyond it the reading stays constant).
    double Reach() const { return mPoints.empty() ? 0.0 : mPoints.back().first; }

private:
    std::vector<std::pair<double, double>> mPoints;
};

#endif
