// Manual control driving the simulated Khepera (the arena inside the
// workbench) from a scripted joystick or the keyboard: the axes the robot
// gets, the wheel commands and the odometry that follows, the blinking LED,
// and how a run starts and ends.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>

#include "app/keyboardjoystick.h"
#include "app/manualmodel.h"
#include "app/menuids.h"
#include "app/modelsettings.h"
#include "app/register.h"
#include "comm/simulatedarena.h"
#include "robot/khepera.h"
#include "support/capturestatus.h"
#include "support/scriptedjoystick.h"
#include "support/scriptedprompt.h"
#include "support/tempdir.h"
#include "utils/iobserver.h"
#include "utils/ithread.h"

namespace
{
// The simulated arena, keeping every command line the robot sends.
class RecordingArena : public SimulatedArena
{
public:
    signed char SendString(const wxString& string) override
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mSent.push_back(string);
        }
        return SimulatedArena::SendString(string);
    }
    // The lines sent that start with `command` ("D", "L", ...).
    std::vector<wxString> Sent(const wxString& command) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<wxString> lines;
        for (const wxString& line : mSent)
            if (line.StartsWith(command + ","))
                lines.push_back(line);
        return lines;
    }

private:
    mutable std::mutex mMutex;
    std::vector<wxString> mSent;
};

// What every loop showed its observers: the model's axes and the wheel
// travel the robot read in that loop.
struct LoopRecord
{
    float roll, pitch, yaw, throttle;
    bool led;
    int travelLeft, travelRight;
};

class LoopRecorder : public IObserver
{
public:
    LoopRecorder(ManualModel& model, Khepera& robot) : mModel(model), mRobot(robot) {}
    void Update(Observable*, void*) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLoops.push_back({mModel.GetRollAxis(), mModel.GetPitchAxis(), mModel.GetYawAxis(), mModel.GetThrottleAxis(),
                          mModel.GetLedState(), mRobot.GetDeltaPositionLeft(), mRobot.GetDeltaPositionRight()});
    }
    std::vector<LoopRecord> Loops() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLoops;
    }
    size_t Count() const { return Loops().size(); }

private:
    ManualModel& mModel;
    Khepera& mRobot;
    mutable std::mutex mMutex;
    std::vector<LoopRecord> mLoops;
};

// The window's part: counts the end notices as they are posted.
class StoppedListener : public wxEvtHandler
{
public:
    void QueueEvent(wxEvent* event) override
    {
        if (event->GetId() == ID_MANUAL_STOPPED)
            ++stopped;
        delete event;
    }
    std::atomic<int> stopped{0};
};

// Forward at full speed, rolled halfway right, with two extra device axes
// that must not reach the robot; the throttle (device axis 2) is inverted.
const ScriptedJoystick::State kForward{0, {0.5f, -1.0f, -1.0f, 0.0f, 0.9f, -0.7f, 0.3f}};
// Turning on the spot to the right: the twist (device axis 3).
const ScriptedJoystick::State kTurnRight{0, {0.0f, 0.0f, -1.0f, 1.0f}};

class ManualModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Register::RegisterAll();
        mSettings.reset(new ModelSettings(&mListener, mDir.Path()));
        mArena = new RecordingArena();
        mArena->SetSeed(3);
        mSettings->SetCommLink(mArena);
        mKhepera = dynamic_cast<Khepera*>(mSettings->GetRobot());
        ASSERT_NE(nullptr, mKhepera);
        // Odometry as well, to see the robot move.
        mKhepera->SetSensorEnabled(SENSOR_DELTA_POSITION, true);
        mModel.reset(new ManualModel(mSettings.get()));
    }
    void TearDown() override
    {
        mModel.reset();
        mSettings.reset();
    }
    void UseJoystick(std::vector<ScriptedJoystick::State> states, bool works = true)
    {
        mModel->SetJoystickMaker(
            [states, works] { return std::unique_ptr<IJoystick>(new ScriptedJoystick(states, works)); });
    }
    // Starts with no loop delay and lets it run until `recorder` saw `loops` loops.
    void RunLoops(LoopRecorder& recorder, size_t loops)
    {
        ScriptedPrompt prompt;
        prompt.Answer(ScriptedPrompt::NUMBER, 0);
        mModel->AddObserver(&recorder);
        ASSERT_EQ(0, mModel->Start());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (recorder.Count() < loops && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(0, mModel->Stop());
        ASSERT_GE(recorder.Count(), loops);
    }

    TempDir mDir;
    StoppedListener mListener;
    std::unique_ptr<ModelSettings> mSettings;
    RecordingArena* mArena = nullptr;
    Khepera* mKhepera = nullptr;
    std::unique_ptr<ManualModel> mModel;
};

// "D,3,-3\n" -> 3, -3.
void ParseWheels(const wxString& line, long& left, long& right)
{
    wxString rest = line.AfterFirst(',');
    rest.BeforeFirst(',').ToLong(&left);
    rest.AfterFirst(',').BeforeFirst('\n').ToLong(&right);
}
} // namespace

TEST_F(ManualModelTest, DrivesTheSimulatedKheperaAsTheJoystickSays)
{
    std::vector<ScriptedJoystick::State> states(20, kForward);
    states.insert(states.end(), 20, kTurnRight);
    UseJoystick(states);
    CaptureStatus status;
    LoopRecorder recorder(*mModel, *mKhepera);
    RunLoops(recorder, 40);
    EXPECT_TRUE(status.Has("Joystick found!")) << status.Dump();
    EXPECT_TRUE(status.Contains("Average loop time: ")) << status.Dump();
    EXPECT_EQ(1, mListener.stopped);
    EXPECT_FALSE(mArena->GetConnected());

    // The axes the robot got: roll, pitch, the twist as yaw, the inverted
    // throttle; the extra device axes are gone.
    const std::vector<LoopRecord> loops = recorder.Loops();
    for (size_t i = 0; i < 20; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(0.5f, loops[i].roll);
        EXPECT_FLOAT_EQ(-1.0f, loops[i].pitch);
        EXPECT_FLOAT_EQ(0.0f, loops[i].yaw);
        EXPECT_FLOAT_EQ(1.0f, loops[i].throttle);
    }
    for (size_t i = 20; i < 40; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(0.0f, loops[i].pitch);
        EXPECT_FLOAT_EQ(1.0f, loops[i].yaw);
    }

    // The Khepera's mapping: forward drives both wheels alike, the twist
    // turns them against each other.
    const std::vector<wxString> wheels = mArena->Sent("D");
    ASSERT_GE(wheels.size(), 40u);
    for (size_t i = 0; i < 40; ++i)
    {
        SCOPED_TRACE(wheels[i]);
        long left = 0, right = 0;
        ParseWheels(wheels[i], left, right);
        if (i < 20)
        {
            EXPECT_GT(left, 0);
            EXPECT_EQ(left, right);
        }
        else
        {
            EXPECT_GT(left, 0);
            EXPECT_EQ(-left, right);
        }
    }
    // And the robot moved so: its odometry (read in the loop after each
    // command) forward, then turning right.
    int forwardLeft = 0, forwardRight = 0, turnLeft = 0, turnRight = 0;
    for (size_t i = 2; i < 20; ++i)
    {
        forwardLeft += loops[i].travelLeft;
        forwardRight += loops[i].travelRight;
    }
    for (size_t i = 22; i < 40; ++i)
    {
        turnLeft += loops[i].travelLeft;
        turnRight += loops[i].travelRight;
    }
    EXPECT_GT(forwardLeft, 0);
    EXPECT_GT(forwardRight, 0);
    EXPECT_GT(turnLeft, 0);
    EXPECT_LT(turnRight, 0);

    // LED 0 changes every tenth loop, first switched on.
    const std::vector<wxString> leds = mArena->Sent("L");
    const size_t ran = mModel->GetLoopCount();
    ASSERT_EQ((ran + 9) / 10, leds.size()) << ran << " loops";
    for (size_t i = 0; i < leds.size(); ++i)
        EXPECT_EQ(i % 2 == 0 ? "L,0,1\n" : "L,0,0\n", leds[i]) << i;
    for (size_t i = 0; i < 40; ++i)
        EXPECT_EQ((i / 10) % 2 == 0, loops[i].led) << i;
}

TEST_F(ManualModelTest, WithoutAJoystickTheAxesStayAtZeroOrTheKeyboardSteers)
{
    UseJoystick({kForward}, false);
    {
        CaptureStatus status;
        LoopRecorder recorder(*mModel, *mKhepera);
        RunLoops(recorder, 12);
        EXPECT_TRUE(status.Has("Joystick doesn't work properly!")) << status.Dump();
        for (const LoopRecord& loop : recorder.Loops())
            EXPECT_TRUE(loop.roll == 0 && loop.pitch == 0 && loop.yaw == 0 && loop.throttle == 0);
        for (const wxString& line : mArena->Sent("D"))
            EXPECT_EQ("D,0,0\n", line);
        EXPECT_EQ((mModel->GetLoopCount() + 9) / 10, mArena->Sent("L").size()) << "the LED still blinks";
        EXPECT_FALSE(mModel->UsesFallbackJoystick());
    }

    // With the keyboard standing in: Up twice is forward at half the stick,
    // Page Up raises the throttle.
    KeyboardJoystick keyboard;
    mModel->SetFallbackJoystick(&keyboard);
    for (int key : {WXK_UP, WXK_UP, WXK_PAGEUP, WXK_PAGEUP, WXK_PAGEUP, WXK_PAGEUP})
        EXPECT_TRUE(keyboard.OnKey(key));
    EXPECT_FALSE(keyboard.OnKey('x'));
    CaptureStatus status;
    LoopRecorder recorder(*mModel, *mKhepera);
    RunLoops(recorder, 5);
    EXPECT_TRUE(mModel->UsesFallbackJoystick());
    EXPECT_TRUE(status.Contains("the keyboard steers the robot")) << status.Dump();
    const LoopRecord last = recorder.Loops().back();
    EXPECT_FLOAT_EQ(-2 * KeyboardJoystick::STEP, last.pitch);
    EXPECT_FLOAT_EQ(0.0f, last.yaw);
    EXPECT_FLOAT_EQ(1.0f, last.throttle);
    // The last command before the stop that disconnecting sends.
    std::vector<wxString> wheels = mArena->Sent("D");
    ASSERT_FALSE(wheels.empty());
    EXPECT_EQ("D,0,0\n", wheels.back());
    while (!wheels.empty() && wheels.back() == "D,0,0\n")
        wheels.pop_back();
    ASSERT_FALSE(wheels.empty());
    long left = 0, right = 0;
    ParseWheels(wheels.back(), left, right);
    EXPECT_GT(left, 0);
    EXPECT_EQ(left, right);
}

TEST_F(ManualModelTest, AStopBeforeTheFirstLoopReportsNoAverage)
{
    // The joystick is made on the worker; it holds the worker back until the
    // stop has been asked for.
    mModel->SetJoystickMaker([] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!iStopRequested() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::unique_ptr<IJoystick>(new ScriptedJoystick({kForward}));
    });
    CaptureStatus status;
    {
        ScriptedPrompt prompt;
        prompt.Answer(ScriptedPrompt::NUMBER, 20);
        ASSERT_EQ(0, mModel->Start());
    }
    EXPECT_EQ(20, mModel->GetLoopDelay());
    EXPECT_TRUE(mModel->IsRunning());
    EXPECT_EQ(0, mModel->Stop());
    EXPECT_FALSE(mModel->IsRunning());
    EXPECT_EQ(0u, mModel->GetLoopCount());
    EXPECT_FALSE(status.Contains("Average loop time")) << status.Dump();
    EXPECT_TRUE(mArena->Sent("L").empty());
    EXPECT_FALSE(mArena->GetConnected());
    EXPECT_EQ(1, mListener.stopped);
}

TEST_F(ManualModelTest, ACancelledDelayDialogStartsNothing)
{
    UseJoystick({kForward});
    {
        ScriptedPrompt prompt;
        prompt.Answer(ScriptedPrompt::NUMBER, -1);
        EXPECT_EQ(-1, mModel->Start());
        const std::vector<wxString> asked = prompt.Asked();
        ASSERT_EQ(1u, asked.size());
        EXPECT_TRUE(asked[0].Contains("Start manual control")) << asked[0];
        EXPECT_TRUE(asked[0].Contains("Enter the loop delay (in ms):")) << asked[0];
    }
    EXPECT_TRUE(mModel->WasCancelled());
    EXPECT_FALSE(mModel->IsRunning());
    EXPECT_FALSE(mArena->GetConnected());
    EXPECT_EQ(0, mListener.stopped);

    // A second start while one runs asks nothing.
    {
        ScriptedPrompt prompt;
        prompt.Answer(ScriptedPrompt::NUMBER, 1000);
        ASSERT_EQ(0, mModel->Start());
        EXPECT_FALSE(mModel->WasCancelled());
        EXPECT_EQ(-1, mModel->Start());
        EXPECT_EQ(1u, prompt.Asked().size());
    }
    mModel->Stop();
}

TEST_F(ManualModelTest, AFailedConnectionEndsTheRunAtOnce)
{
    UseJoystick({kForward});
    mArena->SetWorld(mDir.File("no-such-world.txt"));
    CaptureStatus status;
    {
        ScriptedPrompt prompt;
        // The delay, then "re-try?" answered No.
        prompt.Answer(ScriptedPrompt::NUMBER, 0).Answer(ScriptedPrompt::MESSAGE, wxNO);
        ASSERT_EQ(0, mModel->Start());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (mListener.stopped == 0 && std::chrono::steady_clock::now() < deadline)
        {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    EXPECT_EQ(1, mListener.stopped);
    EXPECT_TRUE(status.Contains("Fatal error: couldn't connect to robot!")) << status.Dump();
    EXPECT_EQ(0u, mModel->GetLoopCount());
    mModel->Stop();
}
