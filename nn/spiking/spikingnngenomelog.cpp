// The per-individual genome log of the spiking factory: the decoded
// parameters of every non-input neuron and of its incoming synapse slots.
#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include <wx/filefn.h>
#include <wx/log.h>

#include "ga/genome.h"
#include "nn/inncontext.h"
#include "nn/neuron.h"
#include "nn/spiking/spikingnn.h"
#include "nn/spiking/spikingnnfactory.h"
#include "nn/synapse.h"
#include "utils/filewriter.h"
#include "utils/statusline.h"

namespace
{
// Group-writable at most, whatever the umask: the log folders are no place
// for other users to write into.
const int GENOME_DIR_PERMISSIONS = 0775;

// Makes one level of the path only, so a caller needs the parent directory in place first. When
// several attempts fail, failure keeps the text of the first one.
bool EnsureDirectory(const wxString& path, wxString& failure)
{
    if (wxDirExists(path))
        return true;
    bool made;
    {
        // Silences wxWidgets' own error message for this block alone; a real failure is reported
        // through the status line below.
        wxLogNull quiet;
        made = wxMkdir(path, GENOME_DIR_PERMISSIONS);
    }
    // Another run may have made it in the meantime.
    if (!made && !wxDirExists(path))
    {
        StatusLine("Unable to create directory : " + path);
        if (failure.empty())
            failure = QuotedPath(path) + " (the directory cannot be created)";
        return false;
    }
    return true;
}

// "%f" for analog parameters, "%d" (truncated toward zero) for digital ones.
void AppendValue(std::string& line, float value, bool analog)
{
    if (analog)
    {
        // The longest finite float takes a sign, 39 digits, a point, 6 decimals and the tab: 48
        // characters, which fit.
        char text[64];
        const int length = std::snprintf(text, sizeof text, "%f\t", (double)value);
        if (length > 0)
            line.append(text, std::min((size_t)length, sizeof text - 1));
        return;
    }
    // Clamped before the conversion: values beyond int have none.
    long long whole = 0;
    // As a float this limit rounds up to 2147483648, so whatever passes both tests converts
    // without overflow. A NaN fails all three tests and is logged as 0.
    if (value >= 2147483647.0f)
        whole = 2147483647LL;
    else if (value <= -2147483648.0f)
        whole = -2147483648LL;
    else if (value == value)
        whole = (long long)value;
    line += std::to_string(whole) + "\t";
}

// What the rows need to know of one logged parameter, fetched once so that the loops over neurons
// and synapses do not query the layout again.
struct Column
{
    unsigned index;
    ParamID id;
    bool analog;
    float defaultValue;
    std::string name;
};

// Parameters with an encoding size of 0 take up no room in the genome and get no column. Header
// and rows both walk the returned list, which keeps their order the same.
std::vector<Column> EvolvedColumns(GenomeLayout& layout, ParamScope scope)
{
    std::vector<Column> columns;
    for (unsigned i = 0; i < layout.GetParameterNumber(scope); ++i)
        if (layout.GetParameterEncodingSize(scope, i) > 0)
            columns.push_back({i, layout.GetParameterID(scope, i), layout.GetParameterAnalog(scope, i),
                               layout.GetParameterDefaultValue(scope, i),
                               layout.GetParameterName(scope, i).ToStdString()});
    return columns;
}
} // namespace

// Builds the whole table in memory, a header and then one row per non-input neuron, and writes it
// in one go. Missing inputs end it silently; directory and file errors go to the status line and
// into mLogFailure, where TakeLogFailure picks them up.
void SpikingNNFactory::LogNN(Genome* genome, NeuralNetwork* network)
{
    if (!genome || !network || !mModelSettings || !mNNTopology)
        return;
    const wxString outputDir = mModelSettings->GetOutputDirectory();
    // Without an output directory there is no place for logs.
    if (outputDir.empty())
        return;
    // The two directories are made from the outside in, because each call can add only the last
    // part of its path.
    const wxString genomeDir = outputDir + "/genome";
    if (!EnsureDirectory(genomeDir, mLogFailure))
        return;
    const wxString populationDir = genomeDir + wxString::Format("/population_%d", (int)genome->GetPopulationNum());
    if (!EnsureDirectory(populationDir, mLogFailure))
        return;
    const wxString path = populationDir + wxString::Format("/genome_%d_%d.log", (int)genome->GetPopulationNum(),
                                                          (int)genome->GetIndividualNum());
    // One log per individual: not synced (the population files are), but
    // never left half-written under its name.
    ReplacingFile file;
    if (!file.Open(path, ReplacingFile::NO_SYNC))
    {
        StatusLine("SNN Genome Log - Couldn't open file" + QuotedPath(path) + " for writing.");
        if (mLogFailure.empty())
            mLogFailure = QuotedPath(path) + " (" + file.GetErrorText() + ")";
        return;
    }

    SpikingNNTopology& topology = *mNNTopology;
    GenomeLayout& layout = *mGenomeLayout;
    const std::vector<Column> neuronColumns = EvolvedColumns(layout, PARAM_NEURON);
    const std::vector<Column> synapseColumns = EvolvedColumns(layout, PARAM_SYNAPSE);
    // The smaller of the two sizes, so that an index below total is valid in the topology and in
    // the network alike.
    const unsigned total = std::min<unsigned>(topology.GetNeuronNumber(), network->GetSize());
    const std::string count = std::to_string(total);

    std::string text = "% genome_M_N.log M is the population number, N is the individual number\n\n";
    text += "NeuronNumber\t";
    for (const Column& c : neuronColumns)
        text += c.name + "\t";
    // A synapse heading stands for a block of values, one per presynaptic slot. With 5 neurons,
    // "SynapseEvolved#5" covers five fields of a row, so the header has fewer fields than the
    // rows.
    text += "SynapseEvolved#" + count + "\t";
    for (const Column& c : synapseColumns)
        text += c.name + "#" + count + "\t";
    text += "\n";

    // Synapses know their pre-neuron by pointer only; this map turns the pointer back into its
    // slot.
    std::unordered_map<const Neuron*, unsigned> slotOf;
    for (unsigned i = 0; i < total; ++i)
        if (Neuron* neuron = network->GetNeuron((unsigned char)i))
            slotOf[neuron] = i;
    std::vector<Synapse*> incoming(total);
    // The non-input neurons hold the lowest indices, so counting from 0 reaches them and stops
    // before the receptors.
    const unsigned nonInput = std::min(topology.GetNonInputNumber(), total);
    for (unsigned i = 0; i < nonInput; ++i)
    {
        Neuron* neuron = network->GetNeuron((unsigned char)i);
        // Neurons that are not evolvable, such as the converters, are logged with the layout's
        // defaults, and so is an empty slot.
        const bool evolvable = topology.GetNeuronEvolvability(i) == EVOLVABILITY_EVOLVABLE;
        text += std::to_string(i) + "\t";
        for (const Column& c : neuronColumns)
            AppendValue(text, evolvable && neuron ? neuron->GetParameter(c.id) : c.defaultValue, c.analog);

        // The vector is shared by all rows; without this reset a neuron would show synapses of the
        // one before it.
        std::fill(incoming.begin(), incoming.end(), nullptr);
        if (neuron)
            for (Synapse* synapse : neuron->GetIncoming())
            {
                // A pre-neuron outside the first total slots is passed over. If two synapses come
                // from the same neuron, the later one in the list is logged.
                auto pre = slotOf.find(synapse->GetPreNeuron());
                if (pre != slotOf.end())
                    incoming[pre->second] = synapse;
            }
        // These flags come from the topology alone: a 1 followed by zero parameters can mean a
        // synapse that may evolve but does not exist in this individual.
        for (unsigned j = 0; j < total; ++j)
            text += topology.GetSynapseEvolvability(j, i) == EVOLVABILITY_EVOLVABLE ? "1\t" : "0\t";
        // The parameter is the outer loop and the pre-neuron the inner one, matching the header's
        // blocks. With 5 slots, the second parameter's value for slot 3 is field 5 + 3 of this
        // part, counted from 0.
        for (const Column& c : synapseColumns)
            for (unsigned j = 0; j < total; ++j)
            {
                const EvolvabilityType evolvability = topology.GetSynapseEvolvability(j, i);
                // Stays 0 for unconnected slots and for evolvable ones whose synapse is missing or
                // switched off; only fixed synapses show the default.
                float value = 0.0f;
                if (evolvability == EVOLVABILITY_EVOLVABLE && incoming[j] && incoming[j]->GetExistence())
                    value = incoming[j]->GetParameter(c.id);
                else if (evolvability == EVOLVABILITY_DEFAULT)
                    value = c.defaultValue;
                AppendValue(text, value, c.analog);
            }
        text += "\n";
    }
    file.Write(text);
    // Commit stands first in the condition so that it runs even while an earlier failure is still
    // waiting to be taken.
    if (!file.Commit() && mLogFailure.empty())
    {
        // Reported once: the logs of the following individuals would fail
        // alike until the driver ends the run.
        StatusLineErr("SNN Genome Log - Error while writing file" + QuotedPath(path) + ": " + file.GetErrorText() + ".",
                      1);
        mLogFailure = QuotedPath(path) + " (" + file.GetErrorText() + ")";
    }
}

// Hands over the stored failure and clears it, so each is delivered once and the next one can be
// recorded. When there is none, the argument stays untouched.
bool SpikingNNFactory::TakeLogFailure(wxString& failure)
{
    if (mLogFailure.empty())
        return false;
    failure = mLogFailure;
    mLogFailure.clear();
    return true;
}
