/*
 * Creates experiments and answers questions about them through one shared registry engine. The
 * engine numbers all entries together, while callers count within one robot, so sub-indices are
 * translated before an item is made. Each creation path ends by stamping the new object with its
 * DualID.
 */
#include "exp/experimentfactory.h"

ExperimentFactory::Engine ExperimentFactory::mEngine;

Experiment* ExperimentFactory::Create(int code, int robotId)
{
    const DualID id(code, robotId);
    Experiment* experiment = mEngine.CreateItemWithID(id);
    if (experiment)
        experiment->SetID(id);
    return experiment;
}

Experiment* ExperimentFactory::CreateByIndex(unsigned int subIndex, int robotId)
{
    unsigned int index = 0;
    // CreateItemWithIndex expects the engine-wide index, which differs from subIndex as soon as
    // other robots' experiments are registered earlier.
    if (!mEngine.GetIndexBySubIndex(subIndex, robotId, index))
        return nullptr;
    Experiment* experiment = mEngine.CreateItemWithIndex(index);
    if (experiment)
        experiment->SetID(mEngine.GetIDByIndex(index));
    return experiment;
}

Experiment* ExperimentFactory::Create(const wxString& xmlName, int)
{
    DualID id;
    if (!mEngine.GetIDByXMLName(xmlName, id))
        return nullptr;
    // Uses the robot id found in the registry, not the caller's, and leaves the stamping of the id
    // to the other Create.
    return Create(id.mFirst, id.mSecond);
}

unsigned int ExperimentFactory::GetIndexByID(const DualID& id)
{
    // The lookup's result is ignored, so this 0 is what an unknown id returns; it equals the
    // sub-index of a robot's first experiment.
    unsigned int subIndex = 0;
    mEngine.GetSubIndexByID(id, subIndex);
    return subIndex;
}

DualID ExperimentFactory::GetIDByIndex(unsigned int subIndex, int robotId)
{
    return mEngine.GetIDBySubIndex(subIndex, robotId);
}

unsigned int ExperimentFactory::GetNumTypes(int robotId)
{
    return mEngine.GetEntryNumber(robotId);
}

wxString ExperimentFactory::GetIndexedDesc(unsigned int subIndex, int robotId)
{
    return mEngine.GetDescriptionBySubIndex(subIndex, robotId);
}

wxString ExperimentFactory::GetDesc(int code, int robotId)
{
    return mEngine.GetDescriptionByID(DualID(code, robotId));
}
