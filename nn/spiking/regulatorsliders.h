#ifndef MORAVEL_NN_SPIKING_REGULATORSLIDERS_H
#define MORAVEL_NN_SPIKING_REGULATORSLIDERS_H

#include <atomic>

// The three tuning values of the threshold regulator as its sliders show
// them: the ideal activity in percent, the proportional gain x 10 and the
// integral gain x 100, each 0 ... 100. The sliders' window (GUI thread)
// writes them and the regulator (evaluation thread) reads them while a run
// goes on, hence atomics; without a window they keep their initial values
// unless set directly.
class RegulatorSliders
{
public:
    static const int MIN_VALUE = 0;
    static const int MAX_VALUE = 100;
    static const int INITIAL_IDEAL_MEAN = 75;
    static const int INITIAL_KP = 50;
    static const int INITIAL_KI = 10;

    RegulatorSliders();

    int GetIdealMeanPercent() const;
    int GetKP() const;
    int GetKI() const;
    // Values outside MIN_VALUE ... MAX_VALUE are brought to the nearer end.
    void SetIdealMeanPercent(int value);
    void SetKP(int value);
    void SetKI(int value);

private:
    static int Clamp(int value);

    std::atomic<int> mIdealMean;
    std::atomic<int> mKP;
    std::atomic<int> mKI;
};

#endif
