#ifndef MORAVEL_EXP_EXPERIMENTSETTINGS_H
#define MORAVEL_EXP_EXPERIMENTSETTINGS_H

#include <wx/string.h>

class XMLElement;

// Reading an experiment's numeric settings from a settings file, which is
// outside input: a value the experiment's dialog would refuse keeps the
// current one.

// Reads the whole number `name` of `element` into `value` when it lies in
// [min, max] and returns true. A missing attribute is reported as missing;
// a value outside the range writes "<who> - <name> <v> is outside <min> ...
// <max>, keeping <value>." Either way `value` stays unchanged (false).
bool ReadSettingInRange(const XMLElement* element, const wxString& name, const wxString& who, int min, int max,
                        int& value);

// The same for a setting held in a narrower type.
template <class T>
bool ReadSettingInRange(const XMLElement* element, const wxString& name, const wxString& who, int min, int max,
                        T& value)
{
    int read = (int)value;
    if (!ReadSettingInRange(element, name, who, min, max, read))
        return false;
    value = (T)read;
    return true;
}

#endif
