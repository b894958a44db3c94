/*
 * Turns board packets into actions on one simulated robot and appends the reply bytes to the
 * caller's string. Feed queues packets and ProcessQueue handles them in order, but only while no
 * reply is held and no epoch runs. What moves time on depends on the mode: alone in lockstep, a
 * motor command or epoch cycle steps the arena itself; with a gate, Release resumes the work after
 * the shared step; in real time, Poll ends epoch cycles by the clock. An epoch alternates
 * BeginEpochCycle, a stretch of world time and EndEpochCycle until FinishEpoch reports.
 */
#include "arena/boardsession.h"

#include <algorithm>
#include <cmath>

#include "arena/ambientlightsensor.h"
#include "arena/floorsensor.h"
#include "arena/irproximitysensor.h"
#include "arena/linearcamera.h"
#include "arena/lockstepgate.h"
#include "arena/wheeldrive.h"
#include "utils/vision/laplacefilter.h"

namespace
{
namespace code = boardcode;

// The TSL3301's pixels the board reads: 25 of 102 for the plain mode,
// 32 for the filtered mode.
const int TSL3301_VALUES = 25;
const int LAPLACE_VALUES = 32;
// The embedded network's input for a sensor beyond the camera's pixels.
const uint8_t DUMMY_INPUT = 127;
const uint8_t REFUSED = 0x01;

uint8_t TenBitToByte(int reading)
{
    // Clamped first so that the result fits the byte: 1023 becomes 255, 500 becomes 125 and a
    // negative reading 0.
    return static_cast<uint8_t>(std::clamp(reading, 0, 1023) >> 2);
}

std::string Reply(uint8_t command, const std::vector<uint8_t>& payload = {})
{
    return BoardPacketReader::Build(command, payload);
}

// The wheel command of a network output, as the embedded experiment computes it.
long OutputToCommand(float output, int motorScale)
{
    // An output of 0.5 means stop. With a scale of 12, 1.0 gives 12, 0.0 gives -12 and 0.7 gives
    // 4.8, which the cast cuts to 4.
    const float value = 2.0f * static_cast<float>(motorScale) * (output - 0.5f);
    return static_cast<long>(std::clamp(value, -127.0f, 127.0f));
}
} // namespace

// Replaces unusable arguments instead of failing: an unknown robot index becomes 0, a step of zero
// or less 0.1 s, and the motor scale is held in 1 ... 127. The gate is kept in lockstep mode only,
// so a set mGate implies lockstep everywhere below.
BoardSession::BoardSession(Arena& arena, ArenaTiming timing, double stepSeconds, int robot, LockstepGate* gate,
                           int motorScale)
    : mArena(arena), mRobot(robot >= 0 && robot < arena.GetRobotCount() ? robot : 0),
      mGate(timing == TIMING_LOCKSTEP ? gate : nullptr), mTiming(timing),
      mStep(stepSeconds > 0.0 ? stepSeconds : 0.1), mMotorScale(std::clamp(motorScale, 1, 127))
{
    SyncCounters();
}

// --- the line ---

void BoardSession::Feed(const char* data, size_t length, std::string& out)
{
    mReader.FeedQueue(data, length, mQueue, MAX_QUEUED);
    ProcessQueue(out);
}

void BoardSession::ProcessQueue(std::string& out)
{
    // Handling a packet can set a hold or start an epoch, so both are tested again before each
    // one; the rest of the queue waits for Release or Poll.
    while (!mQueue.empty() && mHold == HOLD_NONE && !mEpoch.running)
    {
        const BoardPacket packet = std::move(mQueue.front());
        mQueue.pop_front();
        Handle(packet, out);
    }
}

void BoardSession::Handle(const BoardPacket& packet, std::string& out)
{
    if (packet.IsResetPosition())
        return ResetPosition();
    if (packet.IsEndOfConnection())
        return EndConnection();
    const size_t n = packet.payload.size();
    switch (packet.code)
    {
    case code::CONNECTION:
        if (n == 0)
            TestConnection(out);
        break;
    case code::VIRTUAL_WALL:
        if (n == 1)
            SetVirtualWall(packet, out);
        break;
    case code::TSL3301_EXPOSURE:
        if (n == 1)
            SetExposure(packet, out);
        break;
    case code::TSL3301_VISION:
    case code::TSL3301_LAPLACE:
    case code::VLQX_VISION:
    case code::K213_VISION:
        if (n == 0)
            ReadVision(packet.code, out);
        break;
    case code::DISTANCE:
        if (n == 0)
            ReadDistances(out);
        break;
    case code::ANALOG:
        if (n == 0)
            ReadAnalog(out);
        break;
    case code::AMBIENT:
        if (n == 0)
            ReadAmbient(out);
        break;
    case code::FLOOR:
        if (n == 0)
            ReadFloor(out);
        break;
    case code::SET_MOTORS:
        if (n == 2)
            SetMotors(packet, out);
        break;
    case code::SPEED:
        if (n == 0)
            ReadSpeeds(out);
        break;
    case code::DELTA_POSITION:
        if (n == 0)
            ReadDeltaPositions(out);
        break;
    case code::EMBEDDED_EPOCH:
        if (n == 4)
            StartEpoch(packet, out);
        break;
    case code::EMBEDDED_GENOME:
        // No length test here: the network judges the size, so a wrong one gets a refusal rather
        // than silence.
        SetGenome(packet, out);
        break;
    default:
        break; // not a request of this board: no reply
    }
}

void BoardSession::Release(std::string& out)
{
    // The hold is cleared before the work goes on, because BeginEpochCycle may set it anew for the
    // next cycle, and ProcessQueue does nothing while one is set.
    const Hold hold = mHold;
    mHold = HOLD_NONE;
    if (hold == HOLD_MOTOR_REPLY)
        out += Reply(code::SET_MOTORS);
    else if (hold == HOLD_EPOCH_CYCLE)
    {
        EndEpochCycle();
        BeginEpochCycle(out);
    }
    ProcessQueue(out);
}

void BoardSession::ResetBoard()
{
    mVirtualWall = false;
    mExposure = DEFAULT_EXPOSURE;
    mNetworkCamera = code::TSL3301_VISION;
    mNetwork.Unload();
    const RobotDevices& dev = Robot().Devices();
    // The robot may lack some of these cameras. Once switched off, a camera goes through the
    // activation in Pixels again at its next use.
    for (LinearCamera* camera : {dev.camera, dev.tsl3301, dev.vlqx})
        if (camera)
            camera->SetActive(false);
}

// In real-time mode only the link state and the epoch are dropped: the wall flag, exposure,
// network and pose carry over to the new connection.
void BoardSession::Reconnected()
{
    mReader.Clear();
    mQueue.clear();
    mHold = HOLD_NONE;
    mWantsClose = false;
    mEpoch = Epoch();
    if (mTiming == TIMING_LOCKSTEP)
    {
        ResetBoard();
        // Alone with obstacle robots at most: the whole world starts again.
        if (mArena.GetDrivenCount() > 1)
            mArena.ResetPose(mRobot);
        else
            mArena.Restart();
    }
    // Comes after any reset, so that the first 3B reply of the new connection counts from the
    // robot's present state.
    SyncCounters();
}

void BoardSession::Disconnected()
{
    StopEpoch();
    mReader.Clear();
    mQueue.clear();
    mHold = HOLD_NONE;
    mWantsClose = false;
}

void BoardSession::AdvanceTo(double seconds)
{
    // StartEpoch schedules its first cycle from mNow.
    mNow = seconds;
    if (mTiming == TIMING_REALTIME)
        mClock.AdvanceTo(mArena, seconds);
}

void BoardSession::Poll(double seconds, std::string& out)
{
    mNow = seconds;
    if (mTiming != TIMING_REALTIME)
        return;
    // A late call catches up. With cycles of 0.1 s and due at 1.0, a call at 1.25 ends the cycles
    // due at 1.0, 1.1 and 1.2 and leaves due at 1.3. The loop ends because BeginEpochCycle either
    // moves due forward or finishes the epoch.
    while (mEpoch.running && seconds >= mEpoch.due)
    {
        EndEpochCycle();
        BeginEpochCycle(out);
    }
    ProcessQueue(out);
}

// --- the exchanges ---

void BoardSession::TestConnection(std::string& out)
{
    out += Reply(code::CONNECTION);
}

void BoardSession::SetVirtualWall(const BoardPacket& packet, std::string& out)
{
    mVirtualWall = packet.payload[0] != 0;
    out += Reply(code::VIRTUAL_WALL);
}

void BoardSession::SetExposure(const BoardPacket& packet, std::string& out)
{
    mExposure = packet.payload[0];
    // Also undoes an earlier choice: after a Laplace or VLQX read, setting the exposure puts the
    // network back on the plain TSL3301 pixels.
    mNetworkCamera = code::TSL3301_VISION;
    Pixels(code::TSL3301_VISION); // the sensor is set up: it reads from now on
    out += Reply(code::TSL3301_EXPOSURE);
}

void BoardSession::ReadVision(uint8_t request, std::string& out)
{
    // The request code is remembered, not the camera, so after a 12 the network gets the Laplace
    // values and after a 10 the plain pixels of the same sensor.
    mNetworkCamera = request;
    out += Reply(request, Pixels(request));
}

void BoardSession::ReadDistances(std::string& out)
{
    std::vector<uint8_t> values;
    for (const IrProximitySensor* s : Robot().Devices().proximity)
        values.push_back(TenBitToByte(s->GetReading()));
    out += Reply(code::DISTANCE, values);
}

void BoardSession::ReadAnalog(std::string& out)
{
    const FloorSensor* floor = Robot().Devices().floor;
    std::vector<uint8_t> values(ANALOG_CHANNELS, 0);
    values[3] = floor ? TenBitToByte(floor->GetReading()) : 0;
    out += Reply(code::ANALOG, values);
}

void BoardSession::ReadAmbient(std::string& out)
{
    std::vector<uint8_t> values;
    for (const AmbientLightSensor* s : Robot().Devices().ambient)
        values.push_back(TenBitToByte(s->GetReading()));
    out += Reply(code::AMBIENT, values);
}

void BoardSession::ReadFloor(std::string& out)
{
    const FloorSensor* floor = Robot().Devices().floor;
    out += Reply(code::FLOOR, {floor ? TenBitToByte(floor->GetReading()) : uint8_t(0)});
}

void BoardSession::SetMotors(const BoardPacket& packet, std::string& out)
{
    // The payload bytes are signed: 0xF6 drives a wheel at -10.
    Drive(static_cast<int8_t>(packet.payload[0]), static_cast<int8_t>(packet.payload[1]));
    if (mGate)
    {
        // The reply waits for the others' commands and the world's step.
        mGate->Arrive(mRobot);
        mHold = HOLD_MOTOR_REPLY;
        return;
    }
    // Reached in lockstep only without a gate. The world moves before the reply goes out, so the
    // next reading already shows the effect of this command; in real time the reply goes at once.
    if (mTiming == TIMING_LOCKSTEP)
        mArena.Step(mStep);
    out += Reply(code::SET_MOTORS);
}

void BoardSession::ReadSpeeds(std::string& out)
{
    out += Reply(code::SPEED, {static_cast<uint8_t>(MeasuredSpeed(0)), static_cast<uint8_t>(MeasuredSpeed(1))});
}

void BoardSession::ReadDeltaPositions(std::string& out)
{
    const WheelDrive* drive = Robot().Devices().drive;
    const int32_t counters[2] = {drive->GetCounterLeft(), drive->GetCounterRight()};
    std::vector<uint8_t> deltas;
    for (int w = 0; w < 2; ++w)
    {
        // Wrapping 32-bit counters: the difference in unsigned arithmetic.
        const int32_t pulses =
            static_cast<int32_t>(static_cast<uint32_t>(counters[w]) - static_cast<uint32_t>(mLastCounter[w]));
        // A change of 5 pulses gives 2 units and leaves 1 pulse for the next request; 300 pulses
        // give 127 units instead of 150 and leave 46.
        const int32_t units = std::clamp<int32_t>(pulses / 2, -127, 127);
        // Advances by what was reported, not to the present counter; otherwise the odd pulse and
        // whatever the clamp cut off would be lost.
        mLastCounter[w] = static_cast<int32_t>(static_cast<uint32_t>(mLastCounter[w]) + static_cast<uint32_t>(units * 2));
        deltas.push_back(static_cast<uint8_t>(static_cast<int8_t>(units)));
    }
    out += Reply(code::DELTA_POSITION, deltas);
}

void BoardSession::SetGenome(const BoardPacket& packet, std::string& out)
{
    if (!mNetwork.Load(packet.payload.data(), packet.payload.size()))
    {
        out += Reply(code::EMBEDDED_GENOME, {REFUSED});
        return;
    }
    out += Reply(code::EMBEDDED_GENOME);
}

void BoardSession::StartEpoch(const BoardPacket& packet, std::string& out)
{
    if (!mNetwork.IsLoaded())
    {
        out += Reply(code::EMBEDDED_EPOCH, {REFUSED});
        return;
    }
    out += Reply(code::EMBEDDED_EPOCH);
    mEpoch = Epoch();
    mEpoch.running = true;
    mEpoch.cycles = GetLE16(packet.payload, 0);
    const uint16_t cycleMs = GetLE16(packet.payload, 2);
    // A cycle time of 0 falls back to the session's step, which the constructor keeps above zero,
    // so due moves forward with each cycle and Poll cannot spin.
    mEpoch.cycleSeconds = cycleMs > 0 ? cycleMs / 1000.0 : mStep;
    mEpoch.due = mNow;
    Pixels(mNetworkCamera); // the camera the network sees reads from now on
    BeginEpochCycle(out);
}

void BoardSession::ResetPosition()
{
    mArena.ResetPose(mRobot);
    SyncCounters();
}

void BoardSession::EndConnection()
{
    StopEpoch();
    mWantsClose = true;
}

// --- the embedded epoch ---

void BoardSession::BeginEpochCycle(std::string& out)
{
    // Goes round only in lockstep without a gate, where the whole epoch runs inside this call. The
    // other two ways return once the wheels have their command and leave EndEpochCycle to Poll or
    // Release.
    while (mEpoch.running)
    {
        // Tested before driving, so an epoch of 0 cycles reports at once without touching the
        // wheels.
        if (mEpoch.done >= mEpoch.cycles)
            return FinishEpoch(out);
        Drive(OutputToCommand(mNetwork.Output(0), mMotorScale), OutputToCommand(mNetwork.Output(1), mMotorScale));
        if (mTiming == TIMING_REALTIME)
        {
            // Added to the old due time, not to mNow, so a late Poll does not stretch the epoch.
            mEpoch.due += mEpoch.cycleSeconds;
            return; // Poll ends the cycle when its time has passed
        }
        if (mGate)
        {
            mGate->Arrive(mRobot);
            mHold = HOLD_EPOCH_CYCLE;
            return;
        }
        mArena.Step(mEpoch.cycleSeconds);
        EndEpochCycle();
    }
}

void BoardSession::EndEpochCycle()
{
    if (!mEpoch.running)
        return;
    const std::vector<uint8_t> pixels = Pixels(mNetworkCamera);
    uint8_t sensors[BoardNetwork::SENSORS];
    // After a TSL3301 read of 25 values, inputs from index 25 on get the dummy; pixels beyond the
    // network's inputs are ignored.
    for (int s = 0; s < BoardNetwork::SENSORS; ++s)
        sensors[s] = s < static_cast<int>(pixels.size()) ? pixels[s] : DUMMY_INPUT;
    mNetwork.Cycle(sensors);
    const int forward = MeasuredSpeed(0) + MeasuredSpeed(1);
    // Speeds of 10 and -4 add 6; turning on the spot or backing away adds nothing and takes
    // nothing off. The cap lets FinishEpoch narrow the sum to 16 bits without wrapping.
    if (forward > 0)
        mEpoch.fitness = std::min<uint32_t>(0xFFFF, mEpoch.fitness + static_cast<uint32_t>(forward));
    ++mEpoch.done;
}

void BoardSession::FinishEpoch(std::string& out)
{
    std::vector<uint8_t> report;
    PutLE16(report, mEpoch.done);
    PutLE16(report, static_cast<uint16_t>(mEpoch.fitness));
    // Opens the queue again: ProcessQueue takes no packet while this is set.
    mEpoch.running = false;
    out += Reply(code::EMBEDDED_EPOCH, report);
}

void BoardSession::StopEpoch()
{
    if (!mEpoch.running)
        return;
    // The board stops driving when its epoch is cut short.
    mEpoch.running = false;
    // Only the epoch's own hold is lifted. Left set, it would keep the queue blocked for an epoch
    // that no longer runs.
    if (mHold == HOLD_EPOCH_CYCLE)
        mHold = HOLD_NONE;
    Robot().Devices().drive->SetSpeed(0, 0);
}

// --- the robot ---

void BoardSession::Drive(long left, long right)
{
    // Wheels at 10 and 4 are checked, while 10 and -10 sum to 0 and pass. One near sensor is
    // enough to stop both wheels. Epoch cycles come through here too, so the wall also holds for
    // the network's commands.
    if (mVirtualWall && left + right > 0)
    {
        const std::vector<IrProximitySensor*>& ir = Robot().Devices().proximity;
        for (size_t i = 1; i <= 4 && i < ir.size(); ++i)
            if (ir[i]->GetReading() >= VIRTUAL_WALL_THRESHOLD)
            {
                left = right = 0;
                break;
            }
    }
    Robot().Devices().drive->SetSpeed(left, right);
}

int8_t BoardSession::MeasuredSpeed(int wheel) const
{
    const WheelDrive* drive = mArena.GetRobot(mRobot).Devices().drive;
    const int speed = wheel == 0 ? drive->GetMeasuredLeft() : drive->GetMeasuredRight();
    // Clamped before narrowing: 130 becomes 127, where the bare cast would turn it into -126.
    return static_cast<int8_t>(std::clamp(speed, -127, 127));
}

// Makes the present counters the base of the next 3B reply, so that movement before a new
// connection or a pose reset is not reported as travel.
void BoardSession::SyncCounters()
{
    const WheelDrive* drive = Robot().Devices().drive;
    mLastCounter[0] = drive ? drive->GetCounterLeft() : 0;
    mLastCounter[1] = drive ? drive->GetCounterRight() : 0;
}

LinearCamera* BoardSession::Camera(uint8_t request)
{
    const RobotDevices& dev = Robot().Devices();
    switch (request)
    {
    case code::TSL3301_VISION:
    case code::TSL3301_LAPLACE:
        return dev.tsl3301;
    case code::VLQX_VISION:
        return dev.vlqx;
    case code::K213_VISION:
        return dev.camera;
    default:
        return nullptr;
    }
}

std::vector<uint8_t> BoardSession::Pixels(uint8_t request)
{
    LinearCamera* camera = Camera(request);
    // Without that camera the row is empty: a vision request is then answered with length 0, and
    // in an epoch every network input gets the dummy.
    if (!camera)
        return {};
    if (!camera->IsActive())
    {
        camera->SetActive(true);
        mArena.Resense(mRobot); // the camera delivers pixels from now on
    }
    const std::vector<int>& raw = camera->GetPixels();
    const int count = camera->GetPixelCount();
    std::vector<uint8_t> values;
    if (request == code::TSL3301_VISION)
    {
        // Every fourth pixel, the middle ones of the row.
        const int first = (count - 4 * (TSL3301_VALUES - 1)) / 2;
        // With 102 pixels, first is (102 - 96) / 2 = 3 and the indices run 3, 7 ... 99. On a row
        // too short for this the clamp repeats the edge pixels.
        for (int i = 0; i < TSL3301_VALUES; ++i)
            values.push_back(static_cast<uint8_t>(raw[std::clamp(first + 4 * i, 0, count - 1)]));
    }
    else if (request == code::TSL3301_LAPLACE)
    {
        // 32 pixels spread over the row, filtered on the board.
        uint8_t row[LAPLACE_VALUES];
        // With 102 pixels the indices run 1, 4, 7 ... 99. Multiplying before dividing matters: a
        // fixed step of 102 / 32 = 3 would end at 94.
        for (int i = 0; i < LAPLACE_VALUES; ++i)
            row[i] = static_cast<uint8_t>(raw[std::clamp(1 + i * count / LAPLACE_VALUES, 0, count - 1)]);
        LaplaceFilter filter(LAPLACE_VALUES, 0, nullptr);
        const float* edges = filter.Apply(row);
        for (int i = 0; i < LAPLACE_VALUES; ++i)
            values.push_back(static_cast<uint8_t>(std::lround(std::clamp(edges[i] * 255.0f, 0.0f, 255.0f))));
    }
    else
    {
        for (int v : raw)
            values.push_back(static_cast<uint8_t>(std::clamp(v, 0, 255)));
    }
    return values;
}
