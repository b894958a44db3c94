/*
 * Each setter returns the object it replaced, and the constructor keeps the old sink and prompt so
 * that the destructor can swap them back. InstallGuiServices gives the object to the controller
 * whose event queue it feeds.
 */
#include "gui/guiservices.h"

#include <wx/app.h>

#include "gui/controller.h"
#include "utils/prompt.h"

GuiServices::GuiServices(Controller* controller, IPrompt* prompt)
    : mSink(controller), mPreviousSink(nullptr), mPrompt(prompt), mPreviousPrompt(nullptr)
{
    mPreviousSink = SetStatusSink(&mSink);
    if (mPrompt)
        mPreviousPrompt = SetPrompt(mPrompt);
    SetPromptDispatcher([](std::function<void()> task) {
        if (wxTheApp)
            wxTheApp->CallAfter(task);
    });
}

GuiServices::~GuiServices()
{
    SetPromptDispatcher(PromptDispatcher());
    // Put back the previous sink and prompt, unless somebody replaced ours in
    // the meantime: then theirs stays.
    IStatusSink* sink = SetStatusSink(mPreviousSink);
    // The swap shows which sink was active; one that is not ours is put straight back.
    if (sink != &mSink)
        SetStatusSink(sink);
    if (mPrompt)
    {
        IPrompt* prompt = SetPrompt(mPreviousPrompt);
        if (prompt != mPrompt)
            SetPrompt(prompt);
    }
}

void InstallGuiServices(Controller* controller, IPrompt* prompt)
{
    controller->SetGuiServices(std::make_unique<GuiServices>(controller, prompt));
}
