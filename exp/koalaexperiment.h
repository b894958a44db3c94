#ifndef MORAVEL_EXP_KOALAEXPERIMENT_H
#define MORAVEL_EXP_KOALAEXPERIMENT_H

#include "exp/experiment.h"

// The Koala's placeholder experiment: it prepares nothing, drives nothing
// and scores 0. Its network still gets an input vector, all zeros, so that
// a network never reads an input it was not given.
class KoalaExperiment : public Experiment
{
public:
    static const wxString ItemDesc;
    static constexpr unsigned char NUM_INPUTS = 4;
    static constexpr unsigned char NUM_OUTPUTS = 4;

    KoalaExperiment();
    ~KoalaExperiment() override;

    unsigned char GetNumSensorNeurons() override;
    unsigned char GetNumOutputNeurons() override;
    signed char InitRobot() override;
    signed char InitEpoch(unsigned short cycle) override;
    // Hands the network the zero vector.
    signed char SetNNInput() override;
    signed char ProcessNNOutput() override;
    float ComputeFitness() override;

    // No settings: the element has no attributes.
    void Load(XMLElement* element, XMLLoader* loader) override;
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    static wxString GetStaticXMLType() { return "experiment-koala"; }
};

#endif
