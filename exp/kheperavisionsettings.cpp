/*
 * Edits the shared camera settings through three dialogs and carries them to and from a settings
 * element. An answer replaces a setting only when it is valid, so each question stands alone and
 * cancelling one does not undo the others. Save and Load meet in the attribute names, which have
 * to stay the same on both sides.
 */
#include "exp/kheperavisionsettings.h"

#include <wx/arrstr.h>

#include "exp/experimentsettings.h"
#include "utils/prompt.h"
#include "utils/xml/xmlattribute.h"
#include "utils/xml/xmlelement.h"

namespace
{
const char* const kCaption = "Configure Khepera Vision";
}

void KheperaVisionSettings::Ask()
{
    wxArrayString outputs;
    outputs.Add("Single output neuron");
    outputs.Add("Push-pull output");
    // The list order is the encoding: index 1 stands for true. A negative index means no choice,
    // and without the test for it the comparison would turn a cancelled push-pull setting into
    // false.
    const int scheme = iGetSingleChoiceIndex("Select output scheme:", kCaption, outputs, pushPull ? 1 : 0);
    if (scheme >= 0)
        pushPull = scheme == 1;

    wxArrayString sensors;
    sensors.Add("Standard linear camera");
    sensors.Add("Motion detector");
    const int sensor = iGetSingleChoiceIndex("Select visual sensor type:", kCaption, sensors, motion ? 1 : 0);
    if (sensor >= 0)
        motion = sensor == 1;

    const long scale =
        iGetNumberFromUser("Enter the motor scale (max speed):", "motor scale", kCaption, motorScale, 1, MAX_MOTOR_SCALE);
    // The range is tested on the long, before the cast: 257 would otherwise become 1 as an
    // unsigned char.
    if (scale > 0 && scale <= MAX_MOTOR_SCALE)
        motorScale = (unsigned char)scale;
}

void KheperaVisionSettings::Load(const XMLElement* element, const wxString& who)
{
    ReadSettingInRange(element, "motor_scale", who, 1, MAX_MOTOR_SCALE, motorScale);
    if (!element->ReadBool("push_pull", pushPull))
        XMLElement::ReportMissing(element, "push_pull");
    if (!element->ReadBool("motion", motion))
        XMLElement::ReportMissing(element, "motion");
}

void KheperaVisionSettings::Save(XMLElement* element) const
{
    element->AddAttribute(new XMLAttribute("motor_scale", motorScale));
    element->AddAttribute(new XMLAttribute("push_pull", (int)pushPull));
    element->AddAttribute(new XMLAttribute("motion", (int)motion));
}
