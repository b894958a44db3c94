/*
 * Runs the manual-control loop on a worker thread and draws its state on the GUI thread. Start
 * asks for the delay and launches Run, which picks a joystick, connects the robot and repeats Loop
 * until Stop asks the thread to end. Loop copies each reading into atomic fields, which Paint
 * reads without holding the worker. Drawing that touches the robot goes through the paint gate
 * instead, which the worker passes between two loops.
 */
#include "app/manualmodel.h"

#include <cmath>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/event.h>
#include <wx/font.h>
#include <wx/pen.h>
#include <wx/stopwatch.h>

#include "app/menuids.h"
#include "app/modelsettings.h"
#include "app/plibjoystick.h"
#include "robot/robot.h"
#include "utils/ithread.h"
#include "utils/prompt.h"
#include "utils/statusline.h"

ManualModel::ManualModel(ModelSettings* modelSettings)
    : mModelSettings(modelSettings),
      mRobot(modelSettings ? modelSettings->GetRobot() : nullptr),
      mJoystickMaker([] { return std::unique_ptr<IJoystick>(new PlibJoystick()); }),
      mFallbackJoystick(nullptr),
      mUsingFallback(false),
      mLedState(false),
      mRollAxis(0.0f),
      mPitchAxis(0.0f),
      mYawAxis(0.0f),
      mThrottleAxis(0.0f),
      mLoopDelay(0),
      mCancelled(false),
      mLoopCount(0)
{
}

ManualModel::~ManualModel()
{
    // The worker uses this object's members, so it has to end before they are destroyed.
    Stop();
}

bool ManualModel::IsRunning() const
{
    // A loop that ended by itself, for example after a failed connection, leaves the thread object
    // in place: this stays true and Start returns -1 until Stop is called.
    return mThread != nullptr;
}

signed char ManualModel::Start()
{
    // Cleared before the running check, so that after a -1 WasCancelled is true only for a
    // cancelled dialog.
    mCancelled = false;
    if (mThread)
        return -1;
    const long delay = iGetNumberFromUser("Enter the loop delay (in ms):", "Loop delay", "Start manual control", 0, 0,
                                          MAX_LOOP_DELAY_MS);
    // A cancelled dialog starts nothing (its answer, -1, is no delay).
    if (delay < 0 || delay > MAX_LOOP_DELAY_MS)
    {
        mCancelled = true;
        return -1;
    }
    // The range check above makes this cast lossless. The delay is a plain field that the loop
    // reads, so it is set before the worker starts.
    mLoopDelay = (unsigned short)delay;
    mLoopCount = 0;
    return StartGatedWorker(mThread, this, mPaintGate);
}

signed char ManualModel::Stop()
{
    DeleteObservers();
    if (mThread)
    {
        // A battery question the loop waits for gets its cancel answer.
        PromptCancelScope cancelQuestions;
        mThread->Delete();
        // The loop keeps calling Proceed on the thread object, so the worker must have ended
        // before reset frees it.
        mThread->Wait();
        mThread.reset();
    }
    return 0;
}

void ManualModel::PostStopped()
{
    wxEvtHandler* controller = mModelSettings ? mModelSettings->GetController() : nullptr;
    // wxQueueEvent may be called from the worker; it takes ownership of the event, which the
    // controller handles later in its own event loop.
    if (controller)
        wxQueueEvent(controller, new wxCommandEvent(wxEVT_MENU, ID_MANUAL_STOPPED));
}

void ManualModel::Run()
{
    std::unique_ptr<IJoystick> joystick = mJoystickMaker ? mJoystickMaker() : nullptr;
    IJoystick* reader = joystick.get();
    if (!reader || !reader->Works())
    {
        StatusLine("Joystick doesn't work properly!");
        reader = nullptr;
        if (mFallbackJoystick)
        {
            reader = mFallbackJoystick;
            mUsingFallback = true;
            StatusLine("No joystick found: the keyboard steers the robot. Up and Down drive forward and back, "
                       "Left and Right turn, Space stops, Page Up and Page Down change the speed.");
        }
    }
    else
    {
        StatusLine("Joystick found!");
    }
    mRollAxis = mPitchAxis = mYawAxis = mThrottleAxis = 0.0f;

    IThread* thread = mThread.get();
    // A missing robot counts as a failed connection, so the code after this check can use mRobot
    // without testing it.
    const signed char connected = mRobot ? mRobot->AttemptConnect() : 1;
    if (connected != 0)
    {
        StatusLineErr("Fatal error: couldn't connect to robot!", connected);
        // Both ways out of Run mark the worker inactive before posting, so the handler of the
        // event finds the gate already released.
        mPaintGate.SetWorkerActive(false);
        PostStopped();
        return;
    }

    unsigned int ledCounter = 0;
    wxStopWatch watch;
    while (thread && thread->Proceed())
    {
        Loop(reader, ledCounter);
        // The view may paint the robot now, between two loops.
        mPaintGate.Checkpoint();
    }
    // The count is 0 when a stop comes before the first pass, which would divide by zero. The
    // average includes the loop delay: 10 loops in 250 ms give 25 ms.
    const unsigned long loops = mLoopCount.load();
    if (loops > 0)
        StatusLine(wxString::Format("Average loop time: %d ms", (int)(watch.Time() / (long)loops)));

    const signed char disconnected = mRobot->Disconnect();
    if (disconnected != 0)
        StatusLineErr("Couldn't disconnect from robot.", disconnected);
    mPaintGate.SetWorkerActive(false);
    PostStopped();
}

void ManualModel::Loop(IJoystick* joystick, unsigned int& ledCounter)
{
    // The counter runs from 0 to 9, so the LED changes on passes 1, 11, 21 and so on.
    if (ledCounter == 0)
    {
        mLedState = !mLedState.load();
        const signed char code = mRobot->SetLED(0, mLedState);
        if (code != 0)
            StatusLineErr("Couldn't set LED state.", code);
    }
    ledCounter = (ledCounter + 1) % LED_PERIOD;

    // Room for every axis a device may write, zeroed for each reading.
    int buttons = 0;
    float axes[IJoystick::MAX_AXES] = {};
    if (joystick)
        joystick->Read(&buttons, axes);
    // The throttle is saved before the yaw overwrites its slot: device axes {0, -0.5, -1, 0.25}
    // become {0, -0.5, 0.25, 1}.
    const float throttle = -axes[2];
    axes[2] = axes[3];
    axes[3] = throttle;
    mRollAxis = axes[0];
    mPitchAxis = axes[1];
    mYawAxis = axes[2];
    mThrottleAxis = axes[3];

    signed char code = mRobot->ReadSensors();
    // A failed robot call is only reported; the pass goes on and the next one tries again.
    if (code != 0)
        StatusLineErr("Couldn't read sensor data!", code);
    code = mRobot->ManualControl(&buttons, axes);
    if (code != 0)
        StatusLineErr("Couldn't do control of robot actuators!", code);

    SetChanged();
    NotifyObservers();
    mRobot->NotifyObservers();

    if (!mRobot->BatteriesOK())
        mRobot->ChangeBatteries();

    ++mLoopCount;
    if (mLoopDelay != 0)
        iSleepUnlessStopped(mLoopDelay);
    iYield();
}

bool ManualModel::PaintJobObjects(const std::function<void()>& draw, int timeoutMs)
{
    return mPaintGate.Run(draw, timeoutMs);
}

void ManualModel::Paint(wxDC& dc, wxPoint& position, wxSize&)
{
    const int x = position.x;
    const int y = position.y;
    wxFont font = dc.GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    dc.SetFont(font);

    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(GetLedState() ? *wxRED_BRUSH : *wxLIGHT_GREY_BRUSH);
    dc.DrawCircle(x + 115 + 5, y + 15 + 5, 5);
    dc.DrawText("Joystick", x + 20, y + 10);

    // The throttle: a vertical gauge filled from its middle, upwards for
    // positive values.
    auto fill = [](float value) { return (int)(std::fabs(std::isfinite(value) ? value : 0.0f) * 25.0f); };
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(x + 25, y + 30, 5, 50);
    dc.SetBrush(*wxBLUE_BRUSH);
    const float throttle = GetThrottleAxis();
    const int throttleFill = fill(throttle);
    // A full deflection fills 25 pixels, half the gauge. A throttle of 0.5 gives 12, drawn from y
    // + 43 to the middle at y + 55; -0.5 goes down from there.
    if (throttleFill > 0)
        dc.DrawRectangle(x + 25, throttle > 0 ? y + 55 - throttleFill : y + 55, 5, throttleFill);

    // Roll and pitch: a dot in a square.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(x + 35, y + 30, 50, 50);
    auto clamp = [](float value) { return std::isfinite(value) ? (value < -1 ? -1 : (value > 1 ? 1 : value)) : 0.0f; };
    dc.SetBrush(*wxBLUE_BRUSH);
    // The offsets are the square's corner less half the dot's size, so the dot is centred on its
    // value: roll 0 starts at x + 57 and is centred on x + 60, roll -1 on the left edge at x + 35.
    // Forward pitch is negative and moves it up.
    dc.DrawRectangle(x + (int)((clamp(GetRollAxis()) + 1) * 25 + 32), y + (int)((clamp(GetPitchAxis()) + 1) * 25 + 27),
                     6, 6);

    // Yaw: a horizontal gauge filled from its middle, to the left for
    // negative values.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(x + 35, y + 85, 50, 5);
    dc.SetBrush(*wxBLUE_BRUSH);
    const float yaw = GetYawAxis();
    const int yawFill = fill(yaw);
    // A yaw of -1 fills the 25 pixels from x + 35 to x + 60.
    if (yawFill > 0)
        dc.DrawRectangle(yaw < 0 ? x + 60 - yawFill : x + 60, y + 85, yawFill, 5);

    font.SetWeight(wxFONTWEIGHT_NORMAL);
    dc.SetFont(font);
}
