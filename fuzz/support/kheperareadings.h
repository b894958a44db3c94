#ifndef MORAVEL_FUZZ_KHEPERAREADINGS_H
#define MORAVEL_FUZZ_KHEPERAREADINGS_H

#include "robot/khepera/kheperaimpl.h"

// The readings every Khepera protocol answers, asked in a fixed order: the
// fuzz targets of the protocols take steps 0 ... KHEPERA_READINGS - 1 of
// their cycle from here and add their own commands after them.
const int KHEPERA_READINGS = 6;

inline void AskForReading(KheperaImpl& khepera, int which, unsigned char* values, signed char& left,
                          signed char& right)
{
    switch (which)
    {
    case 0:
        khepera.ReadEncoders(left, right);
        break;
    case 1:
        khepera.ReadDeltaPosition(left, right);
        break;
    case 2:
        khepera.ReadDistanceSensors(values);
        break;
    case 3:
        khepera.ReadFloorSensor(values);
        break;
    case 4:
        khepera.ReadAmbientLightSensors(values);
        break;
    default:
        khepera.ReadVisionSensors(values);
    }
}

#endif
