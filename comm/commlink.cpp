/*
 * Supplies neutral defaults for links without settings or options of their own; a new link starts
 * unconnected with ID 0.
 */
#include "comm/commlink.h"

#include "utils/xml/xmlelement.h"

CommLink::CommLink() : mConnected(false), mID(0) {}

CommLink::~CommLink() = default;

void CommLink::Load(XMLElement*, XMLLoader*) {}

XMLElement* CommLink::SaveSelf()
{
    return new XMLElement("commlink");
}

void CommLink::SaveChilds(XMLSaver*) {}

void CommLink::SetParentName(const wxString&) {}

signed char CommLink::Synchronize()
{
    return 0;
}

void CommLink::Configure() {}
