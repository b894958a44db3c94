#ifndef MORAVEL_COMM_COMMLINKFACTORY_H
#define MORAVEL_COMM_COMMLINKFACTORY_H

#include <wx/string.h>

#include "comm/commlink.h"
#include "utils/factoryengine.h"

// Registry ids of the links (four-character codes; they exist only in memory,
// settings files name links by their XML type).
constexpr int COMMLINK_ID_SERIALPORT = FourCC("Seri");
constexpr int COMMLINK_ID_BLUETOOTH = FourCC("BluT");
constexpr int COMMLINK_ID_WEBOTS = FourCC("Webo");
constexpr int COMMLINK_ID_TCPIP = FourCC("TcpI");
// Not one of the robot links: the simulated arena inside the workbench.
constexpr int COMMLINK_ID_SIMARENA = FourCC("SimA");

// The registry of link classes (filled by Register::RegisterCommLinks). Every
// link it creates carries its registry id; the caller owns it. The index of a
// link is its position in the registration order, which is the order of the
// communication menu.
class CommLinkFactory
{
public:
    typedef FactoryEngine<CommLink, int> Engine;

    // A new link of type `id`, or null for an unregistered id.
    static CommLink* Create(int id);
    // A new link of entry `index`, or null past the entries.
    static CommLink* CreateByIndex(unsigned int index);
    // A new link whose XML type is `xmlName`, or null when none is.
    static CommLink* Create(const wxString& xmlName);
    static CommLink* Create(const char* xmlName) { return Create(wxString(xmlName)); }

    // The index of `id`; 0 when it is not registered.
    static unsigned int GetIndexByID(int id);
    // The id of entry `index`; 0 past the entries.
    static int GetIDByIndex(unsigned int index);
    static unsigned int GetNumTypes();
    // The description of entry `index`; empty past the entries.
    static wxString GetIndexedDesc(unsigned int index);
    // The description of `id`; empty when it is not registered.
    static wxString GetDesc(int id);

    static Engine mEngine;
};

#endif
