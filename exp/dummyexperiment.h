#ifndef MORAVEL_EXP_DUMMYEXPERIMENT_H
#define MORAVEL_EXP_DUMMYEXPERIMENT_H

#include "exp/outputdifferenceexperiment.h"

class Dummy;

// Drives the Dummy robot with random inputs (uniform in [0, 1] every cycle):
// it exercises the whole evaluation chain without hardware and always scores 0.
class DummyExperiment : public OutputDifferenceExperiment
{
public:
    static const wxString ItemDesc;

    DummyExperiment();
    ~DummyExperiment() override;

    // Fails (1, with a status line) when the robot is not the Dummy robot.
    signed char InitRobot() override;
    wxString GetShortXMLName() override;
    wxString GetDesc() const override;

    static wxString GetStaticXMLType() { return "experiment-dummy"; }

protected:
    float NextInput() override;

private:
    Dummy* mDummy;
};

#endif
