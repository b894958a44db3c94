#ifndef MORAVEL_EXP_KHEPERADRIVE_H
#define MORAVEL_EXP_KHEPERADRIVE_H

#include <vector>

#include <wx/string.h>

class Khepera;
class NeuralNetwork;
class Robot;

// Codes of TakeKheperaWithCamera.
constexpr signed char ERR_KHEPERA_NOT_KHEPERA = 1;
constexpr signed char ERR_KHEPERA_TOO_FEW_PIXELS = 2;

// Takes `robot` as a Khepera for an experiment that reads the sensor groups
// of `mask` (plus delta positions when `keepDeltaPositions` and they were
// enabled) and needs `pixels` vision values. On success `khepera` is the
// robot and the result 0; a robot that is no Khepera (1) or delivers fewer
// vision values (2) leaves `khepera` null and is reported as "<who> - ...",
// the pixels described by `pixelsFor` ("of the linear camera").
signed char TakeKheperaWithCamera(Robot* robot, const wxString& who, unsigned int mask, bool keepDeltaPositions,
                                  unsigned pixels, const wxString& pixelsFor, Khepera*& khepera);

// What the Khepera experiments share in driving the robot.

// `value` truncated toward zero as a wheel command of the Khepera's range
// -127 ... 127. Network outputs are not guaranteed to lie in [0, 1] (nor to
// be numbers), so the value is limited first; NaN becomes 0.
signed char KheperaWheelCommand(float value);

// Sends the robot's Braitenberg obstacle-avoidance command, computed from
// the distances it read last, at full speed factor.
void KheperaBraitenbergCommand(Khepera* khepera);

// One step of the robot's built-in obstacle-avoidance reflex: read the
// distances, send the Braitenberg command at full speed factor. Without a
// fresh reading the wheels keep their last command rather than one computed
// from stale distances (and a robot that stopped answering costs one wait,
// not two).
void KheperaReflexStep(Khepera* khepera);

// The start of an epoch that the reflex prepares: cycles 0 ... reflexCycles - 1
// are reflex steps with the extension board's virtual wall (flag 0) switched
// off at cycle 0, and 1 is returned; from cycle reflexCycles on the wall is
// switched on for the network and 0 returned.
signed char KheperaReflexEpochStart(Khepera* khepera, unsigned short cycle, unsigned short reflexCycles);

// The first `count` outputs of `network`: 0 for outputs it lacks, all 0
// without a network.
std::vector<float> NetworkOutputs(NeuralNetwork* network, unsigned count);

// The wheel commands of the camera experiments from outputs o0 ... o3:
// push-pull, left = scale x (o3 - o2) and right = scale x (o1 - o0); single
// outputs, 2 x scale x (o - 0.5) for o0 (left) and o1 (right). Both as
// limited wheel commands (KheperaWheelCommand).
void KheperaVisionWheels(const std::vector<float>& outputs, bool pushPull, float scale, signed char& left,
                         signed char& right);

#endif
