#ifndef MORAVEL_EXP_MIRABELEXPERIMENT_H
#define MORAVEL_EXP_MIRABELEXPERIMENT_H

#include "exp/outputdifferenceexperiment.h"

class Mirabel;

// Passes the network outputs to the hovering robot Mirabel; its inputs are
// all 0 (the altitude is not an input) and the fitness is always 0.
class MirabelExperiment : public OutputDifferenceExperiment
{
public:
    static const wxString ItemDesc;

    MirabelExperiment();
    ~MirabelExperiment() override;

    // Fails (1, with a status line) when the robot is not Mirabel.
    signed char InitRobot() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    static wxString GetStaticXMLType() { return "experiment-mirabel"; }

protected:
    float NextInput() override;

private:
    Mirabel* mMirabel;
};

#endif
