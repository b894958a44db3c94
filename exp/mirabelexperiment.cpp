/*
 * Ties the shared output-difference cycle to one robot type and supplies the constant that fills
 * its inputs.
 */
#include "exp/mirabelexperiment.h"

#include "robot/mirabel.h"
#include "utils/statusline.h"

const wxString MirabelExperiment::ItemDesc = "Default";

MirabelExperiment::MirabelExperiment() : mMirabel(nullptr) {}

MirabelExperiment::~MirabelExperiment() = default;

signed char MirabelExperiment::InitRobot()
{
    // The cast gives null for another type of robot and for no robot at all, so both end in result
    // 1.
    mMirabel = dynamic_cast<Mirabel*>(mRobot);
    if (!mMirabel)
    {
        StatusLineErr("MirabelExperiment - The robot is not Mirabel.", 1);
        return 1;
    }
    return 0;
}

float MirabelExperiment::NextInput()
{
    return 0.0f;
}

wxString MirabelExperiment::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString MirabelExperiment::GetDesc() const
{
    return ItemDesc;
}
