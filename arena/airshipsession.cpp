/*
 * Answers a robot board's byte packets by driving a simulated airship and a small neural network.
 * Feed queues the incoming packets and ProcessQueue hands them one by one to Handle, which appends
 * any reply to `out`. A running epoch holds the queue back until it has reported. In lockstep mode
 * motor commands and epochs move the room themselves; in real time AdvanceTo moves it and Poll
 * ends the epoch cycles that are due, then takes up the waiting packets.
 */
#include "arena/airshipsession.h"

#include <algorithm>

namespace
{
const uint8_t EXPOSURE = 0x12;
const uint8_t POWER_RANGE = 0x13;
const uint8_t SENSORS_50 = 0x21;
const uint8_t SENSORS_8 = 0x22;
const uint8_t SET_MOTORS = 0x31;
const uint8_t EMBEDDED_EPOCH = 0xA0;
const uint8_t EMBEDDED_GENOME = 0xAA;
const uint8_t REFUSED = 0x01;
// The real airship's power range byte p stands for 7 / (p + 7) of full power.
const double REAL_POWER_STEPS = 7.0;
// Real time: a process held up catches up at most this much.
const double MAX_CATCH_UP = 1.0;

std::string Reply(uint8_t code, const std::vector<uint8_t>& payload = {})
{
    return BoardPacketReader::Build(code, payload);
}

// One of the refusals still to come, if any.
bool TakeRefusal(std::atomic<int>& count)
{
    // A failed exchange reloads `left`, so a count that RefuseNext changes meanwhile is seen and
    // never taken below 0.
    int left = count.load();
    while (left > 0 && !count.compare_exchange_weak(left, left - 1))
    {
    }
    return left > 0;
}

// A propeller command from a neuron's activation, as the airship's
// experiment computes it from the network output activation / 255.
int PropellerCommand(snnUint8 activation)
{
    // Activation 255 gives 63 and 0 gives -63, so a network reaches only about half of the command
    // range; 128 gives 0.
    const float output = activation / 255.0f;
    return static_cast<signed char>((output - 0.5f) * 127.0f);
}
} // namespace

AirshipSession::AirshipSession(const World& world, uint32_t seed, bool simulated, ArenaTiming timing,
                               double stepSeconds, long failAfter)
    : mModel(world, seed), mSimulated(simulated), mTiming(timing), mStep(stepSeconds > 0.0 ? stepSeconds : 0.1),
      mFailAfter(failAfter > 0 ? failAfter : 0)
{
    snn_init(&mNetwork);
}

void AirshipSession::RefuseNext(int genomes, int epochs)
{
    mRefuseGenomes = std::max(0, genomes);
    mRefuseEpochs = std::max(0, epochs);
}

// --- the line ---

void AirshipSession::Feed(const char* data, size_t length, std::string& out)
{
    mReader.FeedQueue(data, length, mQueue, MAX_QUEUED);
    ProcessQueue(out);
}

void AirshipSession::ProcessQueue(std::string& out)
{
    // A packet that starts a real-time epoch ends this loop, and the rest wait for Poll. In
    // lockstep the epoch is over before Handle returns, so the loop goes on.
    while (!mQueue.empty() && !mEpoch.running)
    {
        const BoardPacket packet = std::move(mQueue.front());
        mQueue.pop_front();
        Handle(packet, out);
    }
}

void AirshipSession::Handle(const BoardPacket& packet, std::string& out)
{
    // Only the model goes back to the start: the network, the exposure, the power range and the
    // count of readings stay, and nothing is answered.
    if (packet.IsResetPosition())
        return mModel.Restart();
    if (packet.IsEndOfConnection())
    {
        mEpoch.running = false;
        mWantsClose = true;
        return;
    }
    const size_t n = packet.payload.size();
    // A known request with the wrong payload length gets no reply, except a genome, which
    // SetGenome refuses explicitly.
    switch (packet.code)
    {
    case EXPOSURE:
        if (n == 1)
            SetExposure(packet, out);
        break;
    case POWER_RANGE:
        if (n == 1)
            SetPowerRange(packet, out);
        break;
    case SENSORS_50:
        if (n == 0)
            ReadSensors(SENSORS_50, NUM_LARGE, out);
        break;
    case SENSORS_8:
        if (n == 0)
            ReadSensors(SENSORS_8, NUM_SMALL, out);
        break;
    case SET_MOTORS:
        if (n == 3)
            SetMotors(packet, out);
        break;
    case EMBEDDED_GENOME:
        SetGenome(packet, out);
        break;
    case EMBEDDED_EPOCH:
        if (n == 4)
            StartEpoch(packet, out);
        break;
    default:
        break; // not a request of this board: no reply
    }
}

void AirshipSession::Restart()
{
    mModel.Restart();
    mExposure = 0;
    mPowerRange = 1.0;
    // The model keeps its power range over its own Restart, so it is set here as well to match
    // mPowerRange.
    mModel.SetPowerRange(1.0);
    mVertical = 0;
    mReadings = 0;
    snn_init(&mNetwork);
    mNetworkLoaded = false;
}

void AirshipSession::Reconnected()
{
    mReader.Clear();
    mQueue.clear();
    mWantsClose = false;
    mEpoch = Epoch();
    // In real time the room, the loaded network and the count of readings carry over to the new
    // connection.
    if (mTiming == TIMING_LOCKSTEP)
        Restart();
}

void AirshipSession::Disconnected()
{
    mEpoch.running = false;
    mReader.Clear();
    mQueue.clear();
    mWantsClose = false;
}

void AirshipSession::AdvanceTo(double seconds)
{
    mNow = seconds;
    if (mTiming != TIMING_REALTIME)
        return;
    // After a gap of 5 s the room moves 1 s; the other 4 s are dropped, because mClock still jumps
    // to the present.
    const double dt = std::min(seconds - mClock, MAX_CATCH_UP);
    if (dt > 0.0)
        mModel.Step(dt);
    mClock = seconds;
}

void AirshipSession::Poll(double seconds, std::string& out)
{
    mNow = seconds;
    if (mTiming != TIMING_REALTIME)
        return;
    // Several cycles may be due at once. Nothing here moves the room, so they all read it as
    // AdvanceTo left it.
    while (mEpoch.running && seconds >= mEpoch.due)
    {
        EndEpochCycle();
        BeginEpochCycle(out);
    }
    ProcessQueue(out);
}

// --- the exchanges ---

void AirshipSession::Acknowledge(uint8_t code, std::string& out)
{
    if (mSimulated)
        out += Reply(code);
}

void AirshipSession::SetExposure(const BoardPacket& packet, std::string& out)
{
    mExposure = packet.payload[0];
    Acknowledge(EXPOSURE, out);
}

void AirshipSession::SetPowerRange(const BoardPacket& packet, std::string& out)
{
    const double p = packet.payload[0];
    // Real: byte 0 is full power and byte 7 gives 7 / 14 = half. Simulated: byte 255 is full power
    // and 0 stops the propellers.
    mPowerRange = mSimulated ? p / 255.0 : REAL_POWER_STEPS / (p + REAL_POWER_STEPS);
    mModel.SetPowerRange(mPowerRange);
    Acknowledge(POWER_RANGE, out);
}

void AirshipSession::ReadSensors(uint8_t code, uint8_t count, std::string& out)
{
    // With a limit of 3, three requests are answered and the fourth gets silence. Both sensor
    // requests share the count.
    if (mFailAfter > 0 && mReadings >= mFailAfter)
        return; // the battery is flat: the board does not answer
    ++mReadings;
    std::vector<uint8_t> payload;
    if (count == NUM_SMALL)
    {
        payload = mModel.SixValues();
        payload.resize(NUM_SMALL, 0);
    }
    else
        payload = mModel.Camera(count);
    payload.push_back(mModel.BumperByte());
    payload.push_back(static_cast<uint8_t>(mModel.SpeedByte()));
    payload.push_back(0);
    payload.push_back(mModel.YawGyroByte());
    payload.push_back(mModel.AltitudeByte(mSimulated));
    payload.push_back(mModel.BatteryByte());
    payload.push_back(0); // no error
    out += Reply(code, payload);
}

void AirshipSession::SetMotors(const BoardPacket& packet, std::string& out)
{
    const std::vector<uint8_t>& p = packet.payload;
    // The bytes are signed, so 0xFF means -1. The vertical command is kept because an epoch's
    // cycles send it again with the network's front and yaw.
    mVertical = static_cast<int8_t>(p[2]);
    mModel.Command(static_cast<int8_t>(p[0]), static_cast<int8_t>(p[1]), mVertical);
    // The room moves before the acknowledgement is written, so the next sensor request sees the
    // effect of this command.
    if (mTiming == TIMING_LOCKSTEP)
        mModel.Step(mStep);
    Acknowledge(SET_MOTORS, out);
}

void AirshipSession::SetGenome(const BoardPacket& packet, std::string& out)
{
    // A pending refusal is used up first, even by a genome of the wrong size. A refused upload
    // leaves the network already loaded in place.
    if (TakeRefusal(mRefuseGenomes) || packet.payload.size() != SNN_GENOME_BUFFER_SIZE)
    {
        out += Reply(EMBEDDED_GENOME, {REFUSED});
        return;
    }
    // A freshly uploaded network starts from rest, as the workbench's
    // emulation of it does.
    snn_init(&mNetwork);
    snn_build_nn(&mNetwork, packet.payload.data());
    mNetworkLoaded = true;
    out += Reply(EMBEDDED_GENOME);
}

void AirshipSession::StartEpoch(const BoardPacket& packet, std::string& out)
{
    const uint16_t cycles = GetLE16(packet.payload, 0);
    const uint16_t cycleMs = GetLE16(packet.payload, 2);
    // A cycle time of 0 falls back to the session's step. With 100 ms, 6000 cycles make exactly
    // 600 s and are accepted; 6001 are refused.
    const double cycleSeconds = cycleMs > 0 ? cycleMs / 1000.0 : mStep;
    // A longer epoch would hold the board (and in lockstep mode the program) for hours.
    if (TakeRefusal(mRefuseEpochs) || !mNetworkLoaded || cycles * cycleSeconds > MAX_EPOCH_SECONDS)
    {
        out += Reply(EMBEDDED_EPOCH, {REFUSED});
        return;
    }
    out += Reply(EMBEDDED_EPOCH);
    mEpoch = Epoch();
    mEpoch.running = true;
    mEpoch.cycles = cycles;
    mEpoch.cycleSeconds = cycleSeconds;
    // The first cycle counts from the last time given to AdvanceTo or Poll; BeginEpochCycle adds
    // the cycle length.
    mEpoch.due = mNow;
    BeginEpochCycle(out);
}

// --- the embedded epoch ---

void AirshipSession::BeginEpochCycle(std::string& out)
{
    // In lockstep this loop runs the whole epoch; in real time it starts one cycle and returns. An
    // epoch of 0 cycles reports at once.
    while (mEpoch.running)
    {
        if (mEpoch.done >= mEpoch.cycles)
            return FinishEpoch(out);
        // The outputs are those of the previous update. Starting an epoch does not reset the
        // network, so a second epoch goes on from the state the first one left.
        mModel.Command(PropellerCommand(mNetwork.snnMemPot[0]), PropellerCommand(mNetwork.snnMemPot[1]), mVertical);
        if (mTiming == TIMING_REALTIME)
        {
            // Adding to the old due time, not to the present, keeps late polls from stretching the
            // epoch.
            mEpoch.due += mEpoch.cycleSeconds;
            return; // Poll ends the cycle when its time has passed
        }
        mModel.Step(mEpoch.cycleSeconds);
        EndEpochCycle();
    }
}

void AirshipSession::EndEpochCycle()
{
    if (!mEpoch.running)
        return;
    const std::vector<uint8_t> values = mModel.SixValues();
    std::copy(values.begin(), values.end(), mNetwork.snnSensor);
    snn_update(&mNetwork);
    const int speed = mModel.SpeedByte();
    // Flying at 250 mm/s adds 25 per cycle; flying backwards adds nothing. The cap lets the sum
    // fit the report's two bytes.
    if (speed > 0)
        mEpoch.fitness = std::min<uint32_t>(0xFFFF, mEpoch.fitness + static_cast<uint32_t>(speed));
    ++mEpoch.done;
}

void AirshipSession::FinishEpoch(std::string& out)
{
    std::vector<uint8_t> report;
    PutLE16(report, mEpoch.done);
    PutLE16(report, static_cast<uint16_t>(mEpoch.fitness));
    // Clearing the flag ends the loops in BeginEpochCycle and Poll and lets ProcessQueue answer
    // the requests that waited.
    mEpoch.running = false;
    out += Reply(EMBEDDED_EPOCH, report);
}
