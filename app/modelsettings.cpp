#include "app/modelsettings.h"

#include "comm/commlink.h"
#include "comm/commlinkfactory.h"
#include "exp/experiment.h"
#include "exp/experimentfactory.h"
#include "robot/robot.h"
#include "robot/robotfactory.h"
#include "utils/logger.h"
#include "utils/statusline.h"
#include "utils/xml/xmlelement.h"
#include "utils/xml/xmlloader.h"
#include "utils/xml/xmlsaver.h"

namespace
{
const char* const KEEPING = " in settings file, keeping the current settings.";

// Reports a child element that cannot be loaded. Element names follow the
// pattern kind-variant ("robot-mirabel"): an element of the expected kind
// that no registry knows is pulled from the loader and dropped, so that the
// elements after it are read in their places. An element of another kind is
// left where it is, since it is not part of these settings (for example the
// next top-level element when the settings element ends early).
void RejectElement(XMLSerializable* parent, XMLLoader* loader, const wxString& kind, const wxString& label,
                   const wxString& name)
{
    if (!name.StartsWith(kind))
    {
        StatusLine("ModelSettings - Missing " + label + " element" + KEEPING);
        return;
    }
    StatusLine("ModelSettings - Unknown " + label + " type \"" + name + "\"" + KEEPING);
    delete loader->GetNextElement(parent, name);
}

// Whether `name` is the element of a link: a registered link type or an
// unregistered name of the link kind.
bool IsLinkElement(const wxString& name)
{
    int id = 0;
    return CommLinkFactory::mEngine.GetIDByXMLName(name, id) || name.StartsWith("commlink");
}
}

ModelSettings::ModelSettings(wxEvtHandler* controller, const wxString& outputDirectory)
    : mOutputDirectory(outputDirectory), mController(controller), mObserveRobot(false), mObserveExperiment(false)
{
    mCommLink.reset(CommLinkFactory::CreateByIndex(0));
    mRobot.reset(RobotFactory::CreateByIndex(0, mCommLink.get()));
    if (mRobot)
        mRobot->Initialize();
    mExperiment.reset(ExperimentFactory::CreateByIndex(0, GetRobotID()));
}

ModelSettings::~ModelSettings()
{
    // The logs first: ending a block asks its object for the trailer.
    CloseRobotLog();
    mObserveRobot = false;
    CloseExperimentLog();
    mObserveExperiment = false;
    // No object may keep a pointer to one released before it.
    if (mRobot)
        mRobot->SetCommLink(nullptr);
    mCommLink.reset();
    ReleaseRobotFromExperiment();
    mRobot.reset();
    mExperiment.reset();
}

int ModelSettings::GetRobotID() const
{
    return mRobot ? mRobot->GetID() : 0;
}

void ModelSettings::SetRobot(Robot* robot)
{
    if (!robot)
        return;
    robot->SetCommLink(mCommLink.get());
    if (robot == mRobot.get())
        return;
    CloseRobotLog();
    ReleaseRobotFromExperiment();
    mRobot.reset(robot);
    if (mObserveRobot)
        OpenRobotLog();
}

bool ModelSettings::SetRobotByID(int id)
{
    Robot* robot = RobotFactory::Create(id, mCommLink.get());
    if (!robot)
    {
        StatusLine("ModelSettings - Invalid RobotType, RobotFactory returned null pointer!");
        return false;
    }
    robot->Configure();
    robot->Initialize();
    SetRobot(robot);
    return true;
}

void ModelSettings::SetCommLink(CommLink* commLink)
{
    // The robot gets the new link before the old one goes.
    if (mRobot)
        mRobot->SetCommLink(commLink);
    if (commLink != mCommLink.get())
        mCommLink.reset(commLink);
}

bool ModelSettings::SetCommLinkByID(int id)
{
    CommLink* commLink = CommLinkFactory::Create(id);
    if (!commLink)
    {
        StatusLine("ModelSettings - Invalid CommLink ID, CommLinkFactory returned null pointer!");
        return false;
    }
    commLink->Configure();
    SetCommLink(commLink);
    return true;
}

void ModelSettings::SetExperiment(Experiment* experiment)
{
    if (!experiment || experiment == mExperiment.get())
        return;
    CloseExperimentLog();
    mExperiment.reset(experiment);
    if (mObserveExperiment)
        OpenExperimentLog();
}

bool ModelSettings::SetExperimentByIndex(unsigned int subIndex)
{
    Experiment* experiment = ExperimentFactory::CreateByIndex(subIndex, GetRobotID());
    if (!experiment)
    {
        StatusLine("ModelSettings - Invalid ExperimentType, ExperimentFactory returned null pointer!");
        return false;
    }
    // Configured before it is installed, so that a log continued for it
    // writes the legend of its chosen options.
    experiment->Configure();
    SetExperiment(experiment);
    return true;
}

void ModelSettings::SetObserveRobot(bool enable, const wxString& saveName)
{
    if (enable == mObserveRobot)
        return;
    if (enable)
    {
        mRobotLogName = saveName;
        mObserveRobot = true;
        OpenRobotLog();
    }
    else
    {
        CloseRobotLog();
        mObserveRobot = false;
    }
}

void ModelSettings::SetObserveExperiment(bool enable, const wxString& saveName)
{
    if (enable == mObserveExperiment)
        return;
    if (enable)
    {
        mExperimentLogName = saveName;
        mObserveExperiment = true;
        OpenExperimentLog();
    }
    else
    {
        CloseExperimentLog();
        mObserveExperiment = false;
    }
}

void ModelSettings::OpenRobotLog()
{
    if (!mRobot)
        return;
    mRobotLogger.reset(new Logger(mRobotLogName, mRobot.get()));
    mRobot->AddObserver(mRobotLogger.get());
}

void ModelSettings::CloseRobotLog()
{
    if (!mRobotLogger)
        return;
    // Once removed, a notifying worker no longer calls it.
    if (mRobot)
        mRobot->DeleteObserver(mRobotLogger.get());
    mRobotLogger.reset();
}

void ModelSettings::OpenExperimentLog()
{
    if (!mExperiment)
        return;
    mExperimentLogger.reset(new Logger(mExperimentLogName, mExperiment.get()));
    mExperiment->AddObserver(mExperimentLogger.get());
}

void ModelSettings::CloseExperimentLog()
{
    if (!mExperimentLogger)
        return;
    if (mExperiment)
        mExperiment->DeleteObserver(mExperimentLogger.get());
    mExperimentLogger.reset();
}

void ModelSettings::ReleaseRobotFromExperiment()
{
    if (mExperiment && mRobot && mExperiment->GetRobot() == mRobot.get())
        mExperiment->SetRobot(nullptr);
}

void ModelSettings::Load(XMLElement*, XMLLoader* loader)
{
    if (!loader)
        return;
    bool complete = true;

    // 1. The link. A file saved without a link starts with the robot element.
    std::unique_ptr<CommLink> commLink;
    wxString name = loader->GetNextElementName();
    const bool linkElement = IsLinkElement(name);
    if (linkElement)
    {
        commLink.reset(CommLinkFactory::Create(name));
        if (!commLink)
        {
            RejectElement(this, loader, "commlink", "link", name);
            complete = false;
        }
        else if (!loader->Load(this, commLink.get()))
            complete = false;
    }

    // 2. The robot, which talks through the new link.
    name = loader->GetNextElementName();
    std::unique_ptr<Robot> robot(RobotFactory::Create(name, linkElement ? commLink.get() : mCommLink.get()));
    if (!robot)
    {
        RejectElement(this, loader, "robot", "robot", name);
        complete = false;
    }
    else if (loader->Load(this, robot.get()))
        robot->Initialize();
    else
        complete = false;

    // 3. The experiment, which must belong to the new robot.
    name = loader->GetNextElementName();
    std::unique_ptr<Experiment> experiment(ExperimentFactory::Create(name, robot ? robot->GetID() : 0));
    if (!experiment)
    {
        RejectElement(this, loader, "experiment", "experiment", name);
        complete = false;
    }
    else if (!loader->Load(this, experiment.get()))
        complete = false;
    else if (robot && experiment->GetID().mSecond != robot->GetID())
    {
        StatusLine("ModelSettings - Experiment type \"" + name + "\" does not belong to robot type \"" +
                   robot->GetXMLName() + "\"" + KEEPING);
        complete = false;
    }

    if (!complete)
        return;
    if (linkElement)
        SetCommLink(commLink.release());
    SetRobot(robot.release());
    SetExperiment(experiment.release());
}

XMLElement* ModelSettings::SaveSelf()
{
    return new XMLElement(GetXMLName());
}

void ModelSettings::SaveChilds(XMLSaver* saver)
{
    if (mCommLink)
        saver->SaveObject(mCommLink.get());
    if (mRobot)
        saver->SaveObject(mRobot.get());
    if (mExperiment)
        saver->SaveObject(mExperiment.get());
}

wxString ModelSettings::GetXMLName()
{
    return GetShortXMLName();
}

void ModelSettings::SetParentName(const wxString&) {}

wxString ModelSettings::GetShortXMLName()
{
    return GetStaticXMLType();
}

unsigned char ModelSettings::GetNumSensorNeurons()
{
    return mExperiment ? mExperiment->GetNumSensorNeurons() : 0;
}

unsigned char ModelSettings::GetNumOutputNeurons()
{
    return mExperiment ? mExperiment->GetNumOutputNeurons() : 0;
}
