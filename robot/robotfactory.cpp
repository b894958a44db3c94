/*
 * Creates robots through one static registry, mEngine, and stamps each new robot with its id and
 * link before handing it out. Creation by XML name first resolves the name to an id and then takes
 * the path by id. The remaining methods pass menu and description queries on to the registry.
 */
#include "robot/robotfactory.h"

RobotFactory::Engine RobotFactory::mEngine;

Robot* RobotFactory::Create(int id, CommLink* commLink)
{
    Robot* robot = mEngine.CreateItemWithID(id);
    if (robot)
    {
        robot->SetID(id);
        robot->SetCommLink(commLink);
    }
    return robot;
}

Robot* RobotFactory::CreateByIndex(unsigned int index, CommLink* commLink)
{
    Robot* robot = mEngine.CreateItemWithIndex(index);
    if (robot)
    {
        robot->SetID(mEngine.GetIDByIndex(index));
        robot->SetCommLink(commLink);
    }
    return robot;
}

Robot* RobotFactory::Create(const wxString& xmlName, CommLink* commLink)
{
    int id = 0;
    if (!mEngine.GetIDByXMLName(xmlName, id))
        return nullptr;
    return Create(id, commLink);
}

unsigned int RobotFactory::GetIndexByID(int id)
{
    // The result of the lookup is dropped, so a returned 0 can mean either the first entry or an
    // unregistered id.
    unsigned int index = 0;
    mEngine.GetIndexByID(id, index);
    return index;
}

int RobotFactory::GetIDByIndex(unsigned int index)
{
    return mEngine.GetIDByIndex(index);
}

unsigned int RobotFactory::GetNumTypes()
{
    return mEngine.GetEntryNumber();
}

wxString RobotFactory::GetIndexedDesc(unsigned int index)
{
    return mEngine.GetDescriptionByIndex(index);
}

wxString RobotFactory::GetDesc(int id)
{
    return mEngine.GetDescriptionByID(id);
}
