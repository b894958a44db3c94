/*
 * Supplies the defaults a concrete experiment inherits: most hooks do nothing or report success,
 * so a subclass overrides just the ones it needs. StartLog and Paint put out a heading built from
 * GetDesc and then call the virtual LogLegenda and PaintExperiment for the subclass's own part.
 * The subclass sizes and fills mNeuronInput, which LogInputsAndOutputs prints ahead of the
 * outputs.
 */
#include "exp/experiment.h"

#include <wx/dc.h>
#include <wx/font.h>

#include "robot/robot.h"
#include "utils/logger.h"
#include "utils/xml/xmlelement.h"

Experiment::Experiment() : mRobot(nullptr), mNeuralNetwork(nullptr) {}

Experiment::~Experiment() = default;

void Experiment::StartLog(Logger* logger)
{
    logger->WriteString("%EXPERIMENT - " + GetDesc() + "\n");
    LogLegenda(logger);
}

void Experiment::Log(Logger*) {}

void Experiment::EndLog(Logger*) {}

void Experiment::LogInputsAndOutputs(Logger* logger, const std::vector<float>& outputs, unsigned numOutputs)
{
    wxString line;
    for (float value : mNeuronInput)
        line << wxString::Format("%.2f ", value);
    // Counting to numOutputs instead of outputs.size() keeps the columns aligned: with 2 wanted
    // and 1 present, the second is printed as "0.00".
    for (unsigned k = 0; k < numOutputs; ++k)
        line << wxString::Format("%.2f ", k < outputs.size() ? outputs[k] : 0.0f);
    line << "\n";
    logger->WriteString(line);
}

signed char Experiment::ReadSensors()
{
    // Link code 1: nothing to read from.
    if (!mRobot)
        return 1;
    return mRobot->ReadSensors();
}

signed char Experiment::InitNeuralNetwork(NeuralNetwork*)
{
    return 0;
}

bool Experiment::KillIndividual()
{
    return false;
}

void Experiment::Configure() {}

void Experiment::LogLegenda(Logger*) {}

void Experiment::PaintExperiment(wxDC&, wxPoint&, wxSize&) {}

void Experiment::Load(XMLElement*, XMLLoader*) {}

void Experiment::SaveChilds(XMLSaver*) {}

void Experiment::SetParentName(const wxString&) {}

XMLElement* Experiment::SaveSelf()
{
    // The static call binds to Experiment, so the element is named "experiment" whatever the real
    // class; a subclass with its own type renames it, as GlidraExperiment does. The caller
    // receives a newly allocated element.
    return new XMLElement(GetStaticXMLType());
}

wxString Experiment::GetXMLName()
{
    return GetShortXMLName();
}

wxString Experiment::GetShortXMLName()
{
    return GetStaticXMLType();
}

void Experiment::Paint(wxDC& dc, wxPoint& position, wxSize& size)
{
    wxFont font = dc.GetFont();
    if (font.IsOk())
    {
        font.SetWeight(wxFONTWEIGHT_BOLD);
        dc.SetFont(font);
    }
    dc.DrawText(wxString::Format("Experiment: %s", GetDesc()), position.x + 10, position.y + 15);
    if (font.IsOk())
    {
        font.SetWeight(wxFONTWEIGHT_NORMAL);
        dc.SetFont(font);
    }
    // For example, position (0, 0) and size 400 x 300 become (10, 50) and 380 x 265.
    position.x += 10;
    position.y += 50;
    size.y -= 35;
    size.x -= 20;
    PaintExperiment(dc, position, size);
}
