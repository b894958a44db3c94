#ifndef MORAVEL_NN_SPIKING_THRESHOLDREGULATOR_H
#define MORAVEL_NN_SPIKING_THRESHOLDREGULATOR_H

#include <memory>
#include <vector>

#include "nn/spiking/regulator.h"
#include "nn/spiking/regulatorsliders.h"

// Keeps the activity of a spiking network's internal neurons near a target
// by scaling their firing thresholds with a proportional-integral law.
//
// Every update of a cycle feeds the number of spiking internal neurons into
// a slowly filtered mean. From cycle cycleStart + 1 on, after each cycle,
// every internal neuron's threshold becomes its decoded threshold times
// f = max(0, 1 - KP e - KI (sum of e)), with e = ideal mean - mean. The
// ideal mean is a percentage of the highest possible mean (half the internal
// neurons, since a neuron fires at most every second update).
//
// The target and the gains come from three sliders in a small window that
// the user moves while a run goes on; the regulator reads them through
// RegulatorSliders. The mean and the integral carry over from network to
// network for as long as the regulator exists.
class ThresholdRegulator : public Regulator
{
public:
    // Weight of the newest sample in the filtered mean.
    static constexpr float alpha = 0.006f;
    // The cycle at which the regulator first reports; it scales from the
    // next one on.
    static constexpr unsigned short cycleStart = 1;

    // Opens the tuning window when a GUI can show it (see
    // ThresholdRegulatorDialog::Open); without one the sliders keep their
    // initial values unless set through GetSliders().
    ThresholdRegulator();
    ~ThresholdRegulator() override;

    RegulatorType GetType() override;
    // Records the current threshold of every neuron of the network as its
    // standard threshold, replacing the previous record.
    void Init(SpikingNN* network) override;
    // The regulation at the end of the network's current cycle.
    void Regulate(SpikingNN* network) override;
    // Takes over every slider value that differs from the stored one (all
    // three at the first call), with a status line for each. Needs at least
    // one internal neuron to regulate: without, it does nothing.
    void GetSlidersValues();

    RegulatorSliders& GetSliders();
    // The tuning window's id; wxID_NONE when none was opened.
    int GetDialogId() const;
    float GetMean() const;
    float GetIdealMean() const;
    float GetSumError() const;
    float GetCoeffKP() const;
    float GetCoeffKI() const;
    unsigned char GetNumNeuronsToRegulate() const;
    const std::vector<float>& GetStandardThresholds() const;

protected:
    float mMean;
    std::vector<float> mStandardThreshold; // by neuron index
    float mIdealMean;
    float mSumError;
    float coeffKP;
    float coeffKI;
    unsigned char mNumNeuronsToRegulate;
    bool mSlidersRead; // false until the first synchronisation
    std::shared_ptr<RegulatorSliders> mSliders;
    int mSliderIdealMeanDlg; // window id of the tuning window
};

#endif
