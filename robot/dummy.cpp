/*
 * Gives the program a robot that needs no hardware: its commands return 0 without touching a link.
 * Only two of them have an effect, ReadSensors by marking the robot changed and SetMotors by
 * limiting the caller's speeds.
 */
#include "robot/dummy.h"

#include "robot/motorvalue.h"
#include "utils/xml/xmlelement.h"

const wxString Dummy::ItemDesc = "Dummy [no communication]";

Dummy::Dummy() = default;

Dummy::~Dummy() = default;

void Dummy::Log(Logger*) {}

void Dummy::Initialize() {}

signed char Dummy::Connect()
{
    return 0;
}

signed char Dummy::Disconnect()
{
    return 0;
}

signed char Dummy::SetLED(unsigned char, bool)
{
    return 0;
}

signed char Dummy::ReadSensors()
{
    SetChanged();
    return 0;
}

signed char Dummy::SetMotors(float* speeds)
{
    // The result is written back into the caller's array, which must hold at least three entries:
    // 1.7 becomes 1.
    for (int i = 0; i < 3; ++i)
        speeds[i] = ClampUnit(speeds[i]);
    return 0;
}

signed char Dummy::ManualControl(int*, float*)
{
    return 0;
}

void Dummy::Configure() {}

void Dummy::LogLegenda(Logger*) {}

void Dummy::Load(XMLElement* element, XMLLoader* loader)
{
    Robot::Load(element, loader);
}

XMLElement* Dummy::SaveSelf()
{
    XMLElement* element = Robot::SaveSelf();
    // Replaces the name set by the base class, so the saved element carries the name GetXMLName
    // returns.
    element->SetName(GetStaticXMLType());
    return element;
}

wxString Dummy::GetXMLName()
{
    return GetShortXMLName();
}

wxString Dummy::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString Dummy::GetDesc() const
{
    return ItemDesc;
}

signed char Dummy::ExecCommand(unsigned char)
{
    return 0;
}

void Dummy::PaintSensorData(wxDC&, wxPoint&, wxSize&) {}
