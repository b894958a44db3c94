/*
 * Feeds random inputs to the evaluation and accepts a robot only if it really is a Dummy, which
 * InitRobot checks at run time.
 */
#include "exp/dummyexperiment.h"

#include "robot/dummy.h"
#include "utils/randomtools.h"
#include "utils/statusline.h"

const wxString DummyExperiment::ItemDesc = "Dummy";

DummyExperiment::DummyExperiment() : mDummy(nullptr) {}

DummyExperiment::~DummyExperiment() = default;

signed char DummyExperiment::InitRobot()
{
    // The cast gives null both for a missing robot and for one of another type.
    mDummy = dynamic_cast<Dummy*>(mRobot);
    if (!mDummy)
    {
        StatusLineErr("DummyExperiment - The robot is not the Dummy robot.", 1);
        return 1;
    }
    return 0;
}

float DummyExperiment::NextInput()
{
    return (float)RandomTools::RandUnityDouble();
}

wxString DummyExperiment::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString DummyExperiment::GetDesc() const
{
    return ItemDesc;
}
