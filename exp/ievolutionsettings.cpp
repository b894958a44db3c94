/*
 * Keeps the one pointer through which experiments reach the evolution settings; it is borrowed and
 * never deleted here.
 */
#include "exp/ievolutionsettings.h"

namespace
{
IEvolutionSettings* gCurrent = nullptr;
}

IEvolutionSettings* IEvolutionSettings::GetCurrent()
{
    return gCurrent;
}

void IEvolutionSettings::SetCurrent(IEvolutionSettings* settings)
{
    gCurrent = settings;
}
