/*
 * Steers the average number of spiking internal neurons towards a target by scaling their
 * thresholds. Init records the thresholds to scale from, and Regulate then follows the activity of
 * the current cycle, reads the sliders and applies a proportional and integral correction. The
 * sliders object is shared with the dialog, which the constructor opens and the destructor closes.
 * Regulate reads the recorded activity of all updates in the cycle, so it belongs after they have
 * been computed.
 */
#include "nn/spiking/thresholdregulator.h"

#include <algorithm>

#include <wx/defs.h>

#include "nn/spiking/spikingbase.h"
#include "nn/spiking/spikingnn.h"
#include "nn/spiking/thresholdregulatordialog.h"
#include "utils/statusline.h"

ThresholdRegulator::ThresholdRegulator()
    : mMean(1.0f), mIdealMean(0.0f), mSumError(0.0f), coeffKP(0.0f), coeffKI(0.0f), mNumNeuronsToRegulate(0),
      mSlidersRead(false), mSliders(std::make_shared<RegulatorSliders>()), mSliderIdealMeanDlg(wxID_NONE)
{
    mSliderIdealMeanDlg = ThresholdRegulatorDialog::Open(mSliders);
}

ThresholdRegulator::~ThresholdRegulator()
{
    ThresholdRegulatorDialog::Close(mSliderIdealMeanDlg, mSliders.get());
}

RegulatorType ThresholdRegulator::GetType()
{
    return REGULATOR_THRESHOLD;
}

void ThresholdRegulator::Init(SpikingNN* network)
{
    // Cleared even without a network, which leaves Regulate no thresholds to scale.
    mStandardThreshold.clear();
    if (!network)
        return;
    mStandardThreshold.resize(network->GetSize(), 0.0f);
    // Calling this after Regulate has changed thresholds would make the scaled values the new
    // standard.
    for (unsigned i = 0; i < mStandardThreshold.size(); ++i)
        if (SpikingBase* neuron = network->GetSpikingNeuron(i))
            mStandardThreshold[i] = neuron->GetThreshold();
}

void ThresholdRegulator::Regulate(SpikingNN* network)
{
    if (!network)
        return;
    const unsigned numInternal = std::min<unsigned>(network->GetNumInternal(), network->GetSize());
    mNumNeuronsToRegulate = (unsigned char)numInternal;
    const unsigned short cycle = network->GetCurrentCycle();
    const unsigned short updates = SpikingNN::GetUpdatesPerCycle();
    for (unsigned short u = 0; u < updates; ++u)
    {
        unsigned spiking = 0;
        for (unsigned q = 0; q < numInternal; ++q)
        {
            SpikingBase* neuron = network->GetSpikingNeuron(q);
            if (neuron && neuron->GetActivity(cycle, u))
                ++spiking;
        }
        // A moving average over single updates, in which alpha is the weight of the newest count.
        // If alpha were 0.1, a mean of 1 and a count of 3 would give 1.2.
        mMean = mMean * (1.0f - alpha) + (float)spiking * alpha;
    }

    // Early cycles only let the mean settle. At cycleStart the sliders are read as well, but
    // thresholds are first changed in the cycle after it.
    if (cycle < cycleStart)
        return;
    if (cycle == cycleStart)
    {
        StatusLine(wxString::Format("Current Mean is %f", (double)mMean));
        GetSlidersValues();
        return;
    }
    // Without internal neurons there is nothing to scale (and the target,
    // a share of their number, is undefined).
    if (numInternal == 0)
        return;
    GetSlidersValues();
    // Too little activity gives a positive error and so lower thresholds. With a target of 5, a
    // mean of 3, a summed error of 2, KP 0.2 and KI 0.01, the factor is 1 - 0.4 - 0.02 = 0.58.
    const float error = mIdealMean - mMean;
    mSumError += error;
    float factor = 1.0f - coeffKP * error - coeffKI * mSumError;
    // The negated test also turns a factor that is not a number into 0.
    if (!(factor >= 0.0f))
        factor = 0.0f;
    // Scaling starts from the recorded threshold, not the present one, so factors do not build up
    // from cycle to cycle.
    for (unsigned q = 0; q < numInternal && q < mStandardThreshold.size(); ++q)
        if (SpikingBase* neuron = network->GetSpikingNeuron(q))
            neuron->SetThreshold(mStandardThreshold[q] * factor);
}

void ThresholdRegulator::GetSlidersValues()
{
    const unsigned n = mNumNeuronsToRegulate;
    if (n == 0)
        return;
    const int p = mSliders->GetIdealMeanPercent();
    // The slider's 100 means half the neurons: 30 with 10 neurons gives a target of 1.5.
    // Converting back gives 30, and the added 0.1 keeps a rounding error from truncating it to 29.
    // A changed neuron count also fails this test, so the target is rescaled.
    if (!mSlidersRead || p != (int)(mIdealMean * 200.0f / (float)n + 0.1f))
    {
        mIdealMean = (float)n * (float)p / 200.0f;
        StatusLine(wxString::Format("IdealMean set to %d%% ( = %f )", p, (double)mIdealMean));
    }
    const int k = mSliders->GetKP();
    if (!mSlidersRead || k != (int)(coeffKP * 10.0f + 0.1f))
    {
        coeffKP = (float)k / 10.0f;
        StatusLine(wxString::Format("coeffKP set to %f", (double)coeffKP));
    }
    const int i = mSliders->GetKI();
    if (!mSlidersRead || i != (int)(coeffKI * 100.0f + 0.1f))
    {
        coeffKI = (float)i / 100.0f;
        StatusLine(wxString::Format("coeffKI set to %f", (double)coeffKI));
    }
    // Until this is set, all three values are taken over and reported even if they equal the
    // initial zeros.
    mSlidersRead = true;
}

RegulatorSliders& ThresholdRegulator::GetSliders()
{
    return *mSliders;
}

int ThresholdRegulator::GetDialogId() const
{
    return mSliderIdealMeanDlg;
}

float ThresholdRegulator::GetMean() const
{
    return mMean;
}

float ThresholdRegulator::GetIdealMean() const
{
    return mIdealMean;
}

float ThresholdRegulator::GetSumError() const
{
    return mSumError;
}

float ThresholdRegulator::GetCoeffKP() const
{
    return coeffKP;
}

float ThresholdRegulator::GetCoeffKI() const
{
    return coeffKI;
}

unsigned char ThresholdRegulator::GetNumNeuronsToRegulate() const
{
    return mNumNeuronsToRegulate;
}

// Indexed by neuron; empty until Init has run with a network, and 0 where a position holds no
// spiking neuron.
const std::vector<float>& ThresholdRegulator::GetStandardThresholds() const
{
    return mStandardThreshold;
}
