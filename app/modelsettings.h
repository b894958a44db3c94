#ifndef MORAVEL_MODELSETTINGS_H
#define MORAVEL_MODELSETTINGS_H

#include <memory>

#include <wx/event.h>
#include <wx/string.h>

#include "nn/inncontext.h"
#include "utils/xml/xmlserializable.h"

class CommLink;
class Experiment;
class Logger;
class Robot;

// The current choice of link, robot and experiment (all owned), the output
// directory and the two observation logs (robot sensor log, experiment log).
// Everything that needs the current robot, experiment or output directory
// asks this object. Saved as the "modelsettings" element of a settings file,
// with the link, the robot and the experiment as children in that order.
//
// The controller is the handler that receives the events posted by workers
// (the main window, or the handler of a headless runner); it is borrowed.
//
// Threads: all operations run on the GUI thread. The link, robot and
// experiment are replaced only while no worker runs; the observation logs
// may be switched during a run.
class ModelSettings : public XMLSerializable, public INNContext
{
public:
    // Creates the link of index 0 (none when no link is registered), the robot
    // of index 0 with that link (initialized) and the robot's experiment of
    // sub-index 0; both observation logs off.
    ModelSettings(wxEvtHandler* controller, const wxString& outputDirectory);
    // Ends the active observation logs, then deletes the link, the robot and
    // the experiment.
    ~ModelSettings() override;
    ModelSettings(const ModelSettings&) = delete;
    ModelSettings& operator=(const ModelSettings&) = delete;

    Robot* GetRobot() const { return mRobot.get(); }
    CommLink* GetCommLink() const { return mCommLink.get(); }
    Experiment* GetExperiment() const { return mExperiment.get(); }
    wxEvtHandler* GetController() const { return mController; }
    // The current robot's registry id; 0 without a robot.
    int GetRobotID() const;
    wxString GetOutputDirectory() override { return mOutputDirectory; }
    void SetOutputDirectory(const wxString& outputDirectory) { mOutputDirectory = outputDirectory; }

    // Takes ownership of `robot` (the current one is deleted) and gives it the
    // current link. An active robot log ends its block and continues with a
    // new block in the same file for the new robot. Null changes nothing.
    void SetRobot(Robot* robot);
    // Creates the robot `id` with the current link, lets it configure itself,
    // initializes and installs it. False (status line, nothing changed) for
    // an unregistered id.
    bool SetRobotByID(int id);
    // Takes ownership of `commLink` (may be null; the current one is deleted)
    // and hands it to the robot.
    void SetCommLink(CommLink* commLink);
    // Creates the link `id`, lets it configure itself and installs it. False
    // (status line, nothing changed) for an unregistered id.
    bool SetCommLinkByID(int id);
    // Takes ownership of `experiment` (the current one is deleted). An active
    // experiment log continues with a new block for the new experiment.
    // Null changes nothing.
    void SetExperiment(Experiment* experiment);
    // Creates the current robot's experiment of `subIndex`, lets it configure
    // itself and installs it. False (status line, nothing changed) when the
    // robot has no such experiment.
    bool SetExperimentByIndex(unsigned int subIndex);

    // Switches the robot's sensor log to `saveName` on or off. Switching on
    // while on, or off while off, does nothing.
    void SetObserveRobot(bool enable, const wxString& saveName);
    // The same for the experiment's log.
    void SetObserveExperiment(bool enable, const wxString& saveName);
    bool GetObserveRobot() const { return mObserveRobot; }
    bool GetObserveExperiment() const { return mObserveExperiment; }

    // --- settings file ---
    // Reads the link, robot and experiment elements into new objects and
    // installs all of them only when all were created and loaded; otherwise
    // the current objects stay (status line naming the problem). A file
    // without a link element keeps the current link. No Configure dialogs.
    void Load(XMLElement* element, XMLLoader* loader) override;
    // "modelsettings", without attributes.
    XMLElement* SaveSelf() override;
    // The link (when there is one), the robot and the experiment.
    void SaveChilds(XMLSaver* saver) override;
    wxString GetXMLName() override;
    void SetParentName(const wxString& name) override;
    virtual wxString GetShortXMLName();
    static wxString GetStaticXMLType() { return "modelsettings"; }

    // --- what the network factories need: the current experiment's sizes ---
    // 0 without an experiment.
    unsigned char GetNumSensorNeurons() override;
    unsigned char GetNumOutputNeurons() override;

private:
    void OpenRobotLog();
    void CloseRobotLog();
    void OpenExperimentLog();
    void CloseExperimentLog();
    // Clears the experiment's borrowed robot when it is the current robot,
    // which is about to be released.
    void ReleaseRobotFromExperiment();

    wxString mOutputDirectory;
    wxEvtHandler* mController;
    std::unique_ptr<Robot> mRobot;
    std::unique_ptr<CommLink> mCommLink;
    std::unique_ptr<Experiment> mExperiment;
    bool mObserveRobot;
    std::unique_ptr<Logger> mRobotLogger;
    wxString mRobotLogName;
    bool mObserveExperiment;
    std::unique_ptr<Logger> mExperimentLogger;
    wxString mExperimentLogName;
};

#endif
