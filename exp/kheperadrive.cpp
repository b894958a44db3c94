/*
 * Turns network outputs or distance readings into Khepera wheel commands, and prepares the robot
 * for experiments that use its camera. The reflex path runs from KheperaReflexEpochStart through
 * KheperaReflexStep to KheperaBraitenbergCommand. The network path runs from NetworkOutputs
 * through KheperaVisionWheels to KheperaWheelCommand, whose results the caller sends. No state is
 * kept here between calls, so the caller supplies the cycle number.
 */
#include "exp/kheperadrive.h"

#include <cmath>

#include "nn/neuralnetwork.h"
#include "robot/khepera.h"
#include "utils/statusline.h"

signed char KheperaWheelCommand(float value)
{
    // Tested first because every comparison with NaN is false: it would pass both limits and reach
    // the integer conversion, which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value > 127.0f)
        return 127;
    if (value < -127.0f)
        return -127;
    return (signed char)(int)value;
}

void KheperaBraitenbergCommand(Khepera* khepera)
{
    if (!khepera)
        return;
    float motorSpeeds[3] = {0.0f, 0.0f, 1.0f};
    khepera->CalcBraitenberg(motorSpeeds);
    khepera->SetMotors(motorSpeeds);
}

void KheperaReflexStep(Khepera* khepera)
{
    if (!khepera || khepera->ReadDistanceSensors() != 0)
        return;
    KheperaBraitenbergCommand(khepera);
}

signed char KheperaReflexEpochStart(Khepera* khepera, unsigned short cycle, unsigned short reflexCycles)
{
    const unsigned char virtualWall = 0;
    if (cycle >= reflexCycles)
    {
        if (khepera)
            khepera->SetFlag(virtualWall, true);
        return 0;
    }
    // Cleared before the first reflex step, since an earlier epoch may have left the wall on. With
    // reflexCycles 0 the branch above has already returned.
    if (cycle == 0 && khepera)
        khepera->SetFlag(virtualWall, false);
    KheperaReflexStep(khepera);
    return 1;
}

std::vector<float> NetworkOutputs(NeuralNetwork* network, unsigned count)
{
    std::vector<float> outputs(count, 0.0f);
    if (network)
        for (unsigned k = 0; k < count; ++k)
            outputs[k] = network->GetOutputValue((unsigned char)k); // 0 for outputs a network lacks
    return outputs;
}

void KheperaVisionWheels(const std::vector<float>& outputs, bool pushPull, float scale, signed char& left,
                         signed char& right)
{
    const auto o = [&](size_t k) { return k < outputs.size() ? outputs[k] : 0.0f; };
    if (pushPull)
    {
        left = KheperaWheelCommand(scale * (o(3) - o(2)));
        right = KheperaWheelCommand(scale * (o(1) - o(0)));
    }
    else
    {
        // An output of 0.5 means standstill: at scale 20, 0.75 gives 2 x 20 x 0.25 = 10 and 0.25
        // gives -10.
        left = KheperaWheelCommand(2.0f * scale * (o(0) - 0.5f));
        right = KheperaWheelCommand(2.0f * scale * (o(1) - 0.5f));
    }
}

signed char TakeKheperaWithCamera(Robot* robot, const wxString& who, unsigned int mask, bool keepDeltaPositions,
                                  unsigned pixels, const wxString& pixelsFor, Khepera*& khepera)
{
    khepera = dynamic_cast<Khepera*>(robot);
    if (!khepera)
    {
        StatusLineErr(who + " - The robot is not a Khepera.", ERR_KHEPERA_NOT_KHEPERA);
        return ERR_KHEPERA_NOT_KHEPERA;
    }
    // Read before SetSensorMask replaces the setting it asks about.
    const bool deltaPositions = keepDeltaPositions && khepera->GetSensorEnabled(SENSOR_DELTA_POSITION);
    khepera->SetSensorMask(mask | (deltaPositions ? SENSOR_DELTA_POSITION : 0));
    const unsigned delivered = khepera->GetNumVision();
    if (delivered < pixels)
    {
        StatusLineErr(wxString::Format("%s - The robot delivers %u vision values, fewer than the %u pixels %s; "
                                       "choose a camera that has them.",
                                       who, delivered, pixels, pixelsFor),
                      ERR_KHEPERA_TOO_FEW_PIXELS);
        // The cast has already filled the pointer, so it is cleared to keep the caller from
        // driving a refused robot.
        khepera = nullptr;
        return ERR_KHEPERA_TOO_FEW_PIXELS;
    }
    return 0;
}
