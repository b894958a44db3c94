#ifndef MORAVEL_ROBOT_ROBOTFACTORY_H
#define MORAVEL_ROBOT_ROBOTFACTORY_H

#include <wx/string.h>

#include "robot/robot.h"
#include "utils/factoryengine.h"

class CommLink;

// Registry ids of the robots (four-character codes; they exist only in
// memory, settings files name robots by their XML type).
constexpr int ROBOT_ID_KHEPERA = FourCC("Khep");
constexpr int ROBOT_ID_KOALA = FourCC("Koal");
constexpr int ROBOT_ID_DUMMY = FourCC("Dumm");
constexpr int ROBOT_ID_SKYLA2 = FourCC("Sky2");
constexpr int ROBOT_ID_GLIDRA = FourCC("Gldr");
constexpr int ROBOT_ID_MIRABEL = FourCC("Mrbl");

// The registry of robot classes (filled by Register::RegisterRobots). Every
// robot it creates carries its registry id and has been given the link
// (borrowed, may be null); the caller owns the robot. The index of a robot is
// its position in the registration order, which is the order of the robot menu.
class RobotFactory
{
public:
    typedef FactoryEngine<Robot, int> Engine;

    // A new robot of type `id`, or null for an unregistered id.
    static Robot* Create(int id, CommLink* commLink);
    // A new robot of entry `index`, or null past the entries.
    static Robot* CreateByIndex(unsigned int index, CommLink* commLink);
    // A new robot whose XML type is `xmlName`, or null when none is.
    static Robot* Create(const wxString& xmlName, CommLink* commLink);
    static Robot* Create(const char* xmlName, CommLink* commLink) { return Create(wxString(xmlName), commLink); }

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
