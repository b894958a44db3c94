/*
 * Creates links through one shared registry and stamps each with its registered id, so a link
 * carries the same id whether it was requested by id, position or XML type.
 */
#include "comm/commlinkfactory.h"

CommLinkFactory::Engine CommLinkFactory::mEngine;

CommLink* CommLinkFactory::Create(int id)
{
    CommLink* link = mEngine.CreateItemWithID(id);
    if (link)
        link->SetID(id);
    return link;
}

CommLink* CommLinkFactory::CreateByIndex(unsigned int index)
{
    CommLink* link = mEngine.CreateItemWithIndex(index);
    if (link)
        link->SetID(mEngine.GetIDByIndex(index));
    return link;
}

CommLink* CommLinkFactory::Create(const wxString& xmlName)
{
    int id = 0;
    if (!mEngine.GetIDByXMLName(xmlName, id))
        return nullptr;
    // Going through the id overload also sets the link's ID.
    return Create(id);
}

unsigned int CommLinkFactory::GetIndexByID(int id)
{
    // Stays 0 for an unregistered id, which callers cannot tell from the first entry.
    unsigned int index = 0;
    mEngine.GetIndexByID(id, index);
    return index;
}

int CommLinkFactory::GetIDByIndex(unsigned int index)
{
    return mEngine.GetIDByIndex(index);
}

unsigned int CommLinkFactory::GetNumTypes()
{
    return mEngine.GetEntryNumber();
}

wxString CommLinkFactory::GetIndexedDesc(unsigned int index)
{
    return mEngine.GetDescriptionByIndex(index);
}

wxString CommLinkFactory::GetDesc(int id)
{
    return mEngine.GetDescriptionByID(id);
}
