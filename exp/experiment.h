#ifndef MORAVEL_EXP_EXPERIMENT_H
#define MORAVEL_EXP_EXPERIMENT_H

#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "exp/dualid.h"
#include "utils/iloggable.h"
#include "utils/observable.h"
#include "utils/xml/xmlserializable.h"

class NeuralNetwork;
class Robot;
class wxDC;

// An experiment decides what the evolved network sees, what it does and how
// well it did: it turns the robot's sensor readings into the network input,
// the network outputs into motor commands, prepares every epoch and scores
// every control cycle. Every concrete experiment belongs to one robot kind.
//
// The robot and the network are borrowed: the evolution driver sets the
// robot at every run start, the evaluation sets the network of the
// individual under test (and null afterwards).
//
// Codes: 0 success; other values are the robot's codes, reported by the caller.
class Experiment : public ILoggable, public Observable, public XMLSerializable
{
public:
    Experiment();

    // --- experiment log ---
    // Writes "%EXPERIMENT - <description>" and the column legend.
    void StartLog(Logger* logger) override;
    void Log(Logger* logger) override;
    void EndLog(Logger* logger) override;

    ~Experiment() override;

    // The robot's ReadSensors().
    virtual signed char ReadSensors();
    // Number of network inputs and outputs; the network factories size
    // networks and genomes with them.
    virtual unsigned char GetNumSensorNeurons() = 0;
    virtual unsigned char GetNumOutputNeurons() = 0;
    // Once per run, after the robot has connected: takes the typed robot,
    // sets its sensor mask, allocates what depends on the settings. Nonzero
    // makes the run fail.
    virtual signed char InitRobot() = 0;
    // Prepares an epoch one control cycle at a time (cycle = 0, 1, ...);
    // called again in the next cycle until it returns 0.
    virtual signed char InitEpoch(unsigned short cycle) = 0;
    virtual signed char InitNeuralNetwork(NeuralNetwork* nn);
    // Builds the input vector from this cycle's readings and hands it to the network.
    virtual signed char SetNNInput() = 0;
    // Turns the network outputs into motor commands; the robot's code.
    virtual signed char ProcessNNOutput() = 0;
    // The fitness earned in the current cycle.
    virtual float ComputeFitness() = 0;
    virtual bool KillIndividual();
    virtual void Configure();
    virtual void LogLegenda(Logger* logger);
    // Draws the experiment's state inside the given area.
    virtual void PaintExperiment(wxDC& dc, wxPoint& position, wxSize& size);

    // --- settings: the base has none ---
    void Load(XMLElement* element, XMLLoader* loader) override;
    void SaveChilds(XMLSaver* saver) override;
    void SetParentName(const wxString& name) override;
    // A new element named "experiment" without attributes.
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    virtual wxString GetShortXMLName();

    // The registry's description of the experiment: the concrete class's
    // static ItemDesc ("Dummy", "Infrared Braitenberg", ...).
    virtual wxString GetDesc() const = 0;

    void SetRobot(Robot* robot) { mRobot = robot; }
    Robot* GetRobot() const { return mRobot; }
    void SetNeuralNetwork(NeuralNetwork* nn) { mNeuralNetwork = nn; }
    NeuralNetwork* GetNeuralNetwork() const { return mNeuralNetwork; }
    void SetID(DualID id) { mID = id; }
    DualID GetID() const { return mID; }
    // The input vector last handed to the network.
    const std::vector<float>& GetNeuronInput() const { return mNeuronInput; }

    // Draws "Experiment: <description>" in bold, then the experiment's own
    // part. `position` and `size` are changed in place to the area below
    // (10 right and 50 down, 20 narrower and 35 lower).
    void Paint(wxDC& dc, wxPoint& position, wxSize& size);

    static wxString GetStaticXMLType() { return "experiment"; }

protected:
    // Makes the input vector `count` values long, all 0.
    void AllocNeuronInput(unsigned count) { mNeuronInput.assign(count, 0.0f); }
    // One log line of every input and then `numOutputs` outputs (0 for
    // those `outputs` lacks), each as "%.2f ", ended by "\n".
    void LogInputsAndOutputs(Logger* logger, const std::vector<float>& outputs, unsigned numOutputs);

    Robot* mRobot;
    NeuralNetwork* mNeuralNetwork;
    // Room for GetNumSensorNeurons() values, sized by the concrete experiment.
    std::vector<float> mNeuronInput;
    DualID mID;
};

#endif
