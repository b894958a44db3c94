/*
 * Supplies the behaviour of an implementation that overrides only what its hardware has. Optional
 * readings answer with ERR_NOT_SUPPORTED, while LED, flag and manual control requests succeed
 * without doing anything, so a caller need not know the type. Saving goes through the virtual
 * GetShortXMLName, and the same names lead back to a type through GetKheperaTypeByXMLTagName.
 */
#include "robot/khepera/kheperaimpl.h"

#include "utils/xml/xmlelement.h"

// The position is the KheperaType value: "khepimpl-tervix" at index 2 is cast to KHEPERA_TERVIX,
// so reordering the names would select the wrong type.
const wxString KheperaImpl::mXMLKheperaNames[KheperaImpl::mNumKhepTypes] = {"khepimpl", "khepimpl-basic",
                                                                            "khepimpl-tervix"};

KheperaImpl::KheperaImpl(unsigned int* sensorMask)
    : mpSensorMask(sensorMask), mType(KHEPERA_UNDEFINED), mCommLink(nullptr)
{
}

KheperaImpl::~KheperaImpl() = default;

XMLElement* KheperaImpl::SaveSelf()
{
    return new XMLElement(GetShortXMLName());
}

void KheperaImpl::SaveChilds(XMLSaver*) {}

wxString KheperaImpl::GetXMLName()
{
    return GetShortXMLName();
}

void KheperaImpl::SetParentName(const wxString&) {}

signed char KheperaImpl::ReadAmbientLightSensors(unsigned char*)
{
    return ERR_NOT_SUPPORTED;
}

signed char KheperaImpl::ReadVisionSensors(unsigned char*)
{
    return ERR_NOT_SUPPORTED;
}

signed char KheperaImpl::ReadAnalogSensors(unsigned char*)
{
    return ERR_NOT_SUPPORTED;
}

signed char KheperaImpl::SetLED(unsigned char, bool)
{
    return 0;
}

signed char KheperaImpl::SetFlag(unsigned char, bool)
{
    return 0;
}

signed char KheperaImpl::ManualControl(int*, float*)
{
    return 0;
}

signed char KheperaImpl::SetEmbeddedGenome(unsigned char*, unsigned short)
{
    return 1;
}

signed char KheperaImpl::StartEmbeddedEpoch(unsigned short, unsigned short)
{
    return 1;
}

wxString KheperaImpl::GetDesc()
{
    return "Undefined";
}

unsigned char KheperaImpl::GetNumDistance()
{
    return 8;
}

unsigned char KheperaImpl::GetNumFloorSensors()
{
    return 0;
}

unsigned char KheperaImpl::GetNumVision()
{
    return 0;
}

unsigned char KheperaImpl::GetNumAnalog()
{
    return 0;
}

void KheperaImpl::Configure() {}

wxString KheperaImpl::GetShortXMLName()
{
    return GetStaticXMLType();
}

KheperaType KheperaImpl::GetKheperaTypeByXMLTagName(const wxString& tagName)
{
    for (int i = 0; i < mNumKhepTypes; ++i)
        if (tagName == mXMLKheperaNames[i])
            return (KheperaType)i;
    return KHEPERA_UNDEFINED;
}

// Writes through the pointer, which must not be null: disabling 4 in a mask of 5 leaves 1, and the
// robot's own mask has changed with it.
void KheperaImpl::SetSensorEnabled(unsigned int bits, bool enable)
{
    if (enable)
        *mpSensorMask |= bits;
    else
        *mpSensorMask &= ~bits;
}
