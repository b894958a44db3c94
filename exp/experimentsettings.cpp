/*
 * Takes over a whole-number setting only if it is present and within its limits, and otherwise
 * reports the problem and keeps the current value.
 */
#include "exp/experimentsettings.h"

#include "utils/statusline.h"
#include "utils/xml/xmlelement.h"

bool ReadSettingInRange(const XMLElement* element, const wxString& name, const wxString& who, int min, int max,
                        int& value)
{
    // Read as a whole number: as a byte, 300 would silently become 44.
    int read;
    if (!element->ReadInt(name, read))
    {
        XMLElement::ReportMissing(element, name);
        return false;
    }
    if (read < min || read > max)
    {
        // Here value still holds the old setting: with 12 set and a limit of 128, reading 200
        // reports 200 and keeps 12.
        StatusLine(wxString::Format("%s - %s %d is outside %d ... %d, keeping %d.", who, name, read, min, max, value));
        return false;
    }
    value = read;
    return true;
}
