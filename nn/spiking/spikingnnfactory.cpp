/*
 * Turns genomes into spiking networks and answers how long such a genome must be. Settings only
 * mark the cached topology as stale; GetNNTopology rebuilds it on the next request, and also when
 * the sensor or output counts have changed. GetGenomeLength and Create both start from that
 * topology and copy its evolvable counts into the genome layout before using the layout. Create
 * then makes the neurons, decodes their gene blocks, makes the synapses between them, decodes
 * those, logs the network and attaches the regulator.
 */
#include "nn/spiking/spikingnnfactory.h"

#include <memory>
#include <vector>

#include "ga/genome.h"
#include "nn/inncontext.h"
#include "nn/paramids.h"
#include "nn/spiking/spikingneuron.h"
#include "nn/spiking/spikingnn.h"
#include "nn/spiking/spikingoutputac.h"
#include "nn/spiking/spikingoutputsynapse.h"
#include "nn/spiking/spikingreceptors.h"
#include "nn/spiking/spikingsynapse.h"
#include "nn/spiking/thresholdregulator.h"
#include "utils/statusline.h"

SpikingNNFactory::SpikingNNFactory(INNContext* modelSettings)
    : NeuralNetworkFactory(modelSettings), mReceptorType(NTYPE_SPIKING_RATE_RECEPTOR),
      mOutputACType(NTYPE_SPIKING_RATE_AC), mInternalSize(0), mRegulatorType(REGULATOR_NONE),
      mTopologyType(SPTOPO_FULLY_CONNECTED), mGenomeLayout(new GenomeLayout(0, 0)), mParameterChanged(false)
{
    // The parameters must be in the layout before a length is asked for or a genome decoded. The
    // GetNNTopology call below runs this class's version even for a derived factory, because
    // virtual calls in a constructor don't reach overrides.
    AddLayoutParameters();
    // The layout starts with the counts of the initial topology.
    SyncLayoutCounts(GetNNTopology());
}

SpikingNNFactory::~SpikingNNFactory() = default;

void SpikingNNFactory::AddLayoutParameters()
{
    // The first number after each name is the genes per parameter. With 0 genes the parameter
    // takes the fixed value that follows, so Threshold starts out as 0.5 for every neuron and its
    // bounds 0 and 2 matter only once it gets genes.
    GenomeLayout& layout = *mGenomeLayout;
    layout.AddDigitalParam(PARAM_NEURON, PARAMID_NEURON_SIGN, "Sign", 1, 1, 0);
    layout.AddAnalogParam(PARAM_NEURON, PARAMID_NEURON_THRESHOLD, "Threshold", 0, 0.5f, 0.0f, 2.0f);
    layout.AddAnalogParam(PARAM_NEURON, PARAMID_NEURON_TIME_CONSTANT, "MembraneTimeC", 0, 4.0f, 1.0f, 10.0f);
    layout.AddDigitalParam(PARAM_SYNAPSE, PARAMID_SYNAPSE_EXISTENCE, "Existence", 1, 1, 0);
    layout.AddAnalogParam(PARAM_SYNAPSE, PARAMID_SYNAPSE_STRENGTH, "Strength", 0, 1.0f, 0.0f, 1.0f);
    layout.AddDigitalParam(PARAM_SYNAPSE, PARAMID_SYNAPSE_DELAY, "Delay", 0, 2, 0);
    layout.AddAnalogParam(PARAM_SYNAPSE, PARAMID_SYNAPSE_TIME_CONSTANT, "TimeC", 0, 10.0f, 1.0f, 20.0f);
}

wxString SpikingNNFactory::GetXMLName()
{
    return GetShortXMLName();
}

wxString SpikingNNFactory::GetShortXMLName()
{
    return GetStaticXMLType();
}

wxString SpikingNNFactory::GetStaticXMLType()
{
    return "nn-spiking";
}

NeuralNetworkType SpikingNNFactory::GetType()
{
    return NN_SPIKING;
}

// The factory keeps ownership, and the pointer dies at the next call that rebuilds, so callers
// should fetch it again rather than store it.
SpikingNNTopology* SpikingNNFactory::GetNNTopology()
{
    // Without a context the counts are 0 outputs and 1 input. With 3 sensors and 2 output neurons
    // they are 4 inputs and 2 outputs.
    const unsigned outputs = mModelSettings ? mModelSettings->GetNumOutputNeurons() : 0;
    // One more input than the experiment's sensors: the bias receptor.
    const unsigned inputs = (mModelSettings ? mModelSettings->GetNumSensorNeurons() : 0) + 1u;
    // Comparing the counts here catches a changed experiment, which raises no flag in this
    // factory. Several setter calls in a row cost a single rebuild.
    if (mNNTopology && (mParameterChanged || mNNTopology->GetOutputNumber() != outputs ||
                        mNNTopology->GetInputNumber() != inputs))
        mNNTopology.reset();
    if (!mNNTopology)
        mNNTopology.reset(
            new SpikingNNTopology(mInternalSize, outputs, inputs, mReceptorType, mOutputACType, mTopologyType));
    mParameterChanged = false;
    return mNNTopology.get();
}

GenomeLayout* SpikingNNFactory::GetGenomeLayout()
{
    return mGenomeLayout.get();
}

// The layout receives plain numbers and doesn't follow the topology, so this must run again after
// any possible rebuild and before the layout computes a length or decodes.
void SpikingNNFactory::SyncLayoutCounts(SpikingNNTopology* topology)
{
    mGenomeLayout->SetEvolvableNeuronNumber(topology->GetEvolvableNeuronNumber());
    mGenomeLayout->SetEvolvableSynapseNumber(topology->GetEvolvableSynapseNumber());
}

unsigned short SpikingNNFactory::GetGenomeLength()
{
    SpikingNNTopology* topology = GetNNTopology();
    // An oversized network is refused before its counts reach the layout, which then keeps the
    // counts of the last accepted topology.
    if (!SpikingNN::Fits(topology))
    {
        StatusLine(wxString::Format("SpikingNNFactory - A network of %u neurons is more than a network can "
                                    "hold (%u); use fewer internal neurons.",
                                    topology->GetNeuronNumber(), SpikingNN::MAX_SIZE));
        return 0;
    }
    SyncLayoutCounts(topology);
    // Kept in 64 bits so that the limit is tested on the true length: 65537 narrowed to 16 bits
    // first would pass as 1.
    const uint64_t length = mGenomeLayout->GetGenomeLength();
    if (length > MAX_GENOME_LENGTH)
    {
        // The cast makes the argument match %llu on platforms where uint64_t is another type.
        StatusLine(wxString::Format("SpikingNNFactory - The genome would need %llu genes, more than the "
                                    "maximum of %lu; use fewer genes per parameter or fewer neurons.",
                                    (unsigned long long)length, MAX_GENOME_LENGTH));
        return 0;
    }
    return (unsigned short)length;
}

SpikingNN* SpikingNNFactory::CreateNeuralNetwork()
{
    // When Create calls this, the flag is already cleared and the counts are unchanged, so the
    // network gets the same topology that Create is working with.
    return new SpikingNN(GetNNTopology());
}

Neuron* SpikingNNFactory::CreateNeuron(NeuronType type)
{
    // The object is new and unattached; Create hands it to the network through SetNeuron.
    switch (type)
    {
    case NTYPE_SPIKING:
        return new SpikingNeuron();
    case NTYPE_SPIKING_RATE_RECEPTOR:
        return new SpikingReceptorNewRefrac();
    case NTYPE_SPIKING_RATE_RECEPTOR_NOREFRAC:
        return new SpikingReceptorNewNoRefrac();
    case NTYPE_SPIKING_DELAY_RECEPTOR:
        return new SpikingReceptorDelay();
    case NTYPE_SPKING_RATE_PATTERN_RECEPTOR:
        return new SpikingReceptorRatePattern();
    case NTYPE_SPIKING_RATE_AC:
        return new SpikingOutputACRate();
    case NTYPE_SPIKING_DELAY_AC:
        return new SpikingOutputACDelay();
    case NTYPE_SPIKING_01_AC:
        return new SpikingOutputAC01();
    default:
        return nullptr;
    }
}

Synapse* SpikingNNFactory::CreateSynapse(Neuron* pre, Neuron* post, SynapseType type)
{
    // Without both neurons nobody would own the synapse.
    if (!pre || !post)
        return nullptr;
    switch (type)
    {
    case STYPE_SPIKING:
        return new SpikingSynapse(pre, post);
    case STYPE_SPIKING_OUTPUT:
        return new SpikingOutputSynapse(pre, post);
    default:
        return nullptr;
    }
}

NeuralNetwork* SpikingNNFactory::Create(Genome* genome)
{
    if (!genome)
        return nullptr;
    // Fetched once and used for every step below, so that types, indices and block order all come
    // from one topology.
    SpikingNNTopology* topology = GetNNTopology();
    if (!SpikingNN::Fits(topology))
    {
        StatusLine(wxString::Format("SpikingNNFactory - A network of %u neurons is more than a network can "
                                    "hold (%u): no network built.",
                                    topology->GetNeuronNumber(), SpikingNN::MAX_SIZE));
        return nullptr;
    }
    // The layout decodes with the counts of the topology used here, even
    // when the experiment's counts changed since the last genome length.
    SyncLayoutCounts(topology);
    // Must follow the count update above, since the needed length depends on those counts.
    if (!mGenomeLayout->FitsGenome(genome))
    {
        StatusLine(wxString::Format("SpikingNNFactory - The genome has %u genes, fewer than the %llu the "
                                    "encoding needs: no network built.",
                                    (unsigned)genome->GetLength(),
                                    (unsigned long long)mGenomeLayout->GetGenomeLength()));
        return nullptr;
    }

    // Held by a unique_ptr so that an exception while building frees the half-built network; the
    // release at the end passes it to the caller.
    std::unique_ptr<SpikingNN> network(CreateNeuralNetwork());
    mGenomeLayout->DecodeNetworkParameters(genome, network.get());
    const unsigned size = network->GetSize();
    // All neurons must exist before their parameters are decoded and before synapses are made,
    // because both steps fetch them from the network by index.
    for (unsigned i = 0; i < size; ++i)
        network->SetNeuron((unsigned char)i, CreateNeuron(topology->GetNeuronType(i)));
    DecodeNeurons(genome, network.get(), topology);

    // Synapses in index order: the pre-neuron varies fastest, so every
    // neuron's incoming synapses are ordered by pre-neuron.
    std::vector<Synapse*> slots(topology->GetSynapseNumber(), nullptr);
    for (unsigned j = 0; j < slots.size(); ++j)
    {
        // An unconnected slot stays null but keeps its place, so positions in the vector remain
        // the topology's synapse indices, which DecodeSynapses relies on.
        if (topology->GetSynapseEvolvability(j) == EVOLVABILITY_UNCONNECTED)
            continue;
        unsigned from = 0, to = 0;
        topology->SynapseIndexToNeuronIndice(j, from, to);
        // A slot that points outside the network is left null instead of reading a neuron that
        // doesn't exist.
        if (from >= size || to >= size)
            continue;
        slots[j] = CreateSynapse(network->GetNeuron((unsigned char)from), network->GetNeuron((unsigned char)to),
                                 topology->GetSynapseType(j));
    }
    DecodeSynapses(genome, network.get(), topology, slots);

    // Logged before the regulator is attached and initialised, so the log is taken from the
    // network as decoded.
    LogNN(genome, network.get());
    // The network gets a plain pointer while the factory stays the owner. The same regulator
    // object serves each network built until it is replaced, and Init runs anew for each one.
    network->SetRegulator(mRegulator.get());
    if (mRegulator)
        mRegulator->Init(network.get());
    return network.release();
}

void SpikingNNFactory::DecodeNeurons(Genome* genome, SpikingNN* network, SpikingNNTopology* topology)
{
    // Neurons of class 0 get a block each, then every other class gets one. Three class 0 neurons
    // plus classes 1 and 2 use blocks 0 to 2, then 3 and 4, however many neurons the two classes
    // hold. Changing this order changes what existing genomes mean.
    uint32_t block = 0;
    // The search moves the index on to the next match, so -1 starts it before the first neuron.
    int index = -1;
    while (topology->GetNextEvolvableNeuronOfClass(index, 0))
        mGenomeLayout->DecodeNeuronParameters(genome, block++, network->GetNeuron((unsigned char)index));
    // One shared block per class, in ascending class order; a class without
    // evolvable neurons has no block.
    for (unsigned short n = 0; n < topology->GetNeuronClassNumber(); ++n)
    {
        const unsigned short neuronClass = topology->GetNthNeuronClass(n);
        index = -1;
        if (!topology->GetNextEvolvableNeuronOfClass(index, neuronClass))
            continue;
        std::vector<ParamRecord> params;
        mGenomeLayout->DecodeNeuronParameters(genome, block++, params);
        // The test above has already found the first member, so the loop body must run before the
        // search moves on. Every member receives the same decoded values.
        do
        {
            if (Neuron* neuron = network->GetNeuron((unsigned char)index))
                neuron->SetParameters(params);
        } while (topology->GetNextEvolvableNeuronOfClass(index, neuronClass));
    }
}

void SpikingNNFactory::DecodeSynapses(Genome* genome, SpikingNN*, SpikingNNTopology* topology,
                                      std::vector<Synapse*>& slots)
{
    // Synapse blocks are numbered from 0 on their own, in the same order as the neuron blocks. The
    // number advances even when a slot is null, so a synapse that wasn't made doesn't shift the
    // genes of the ones after it.
    uint32_t block = 0;
    int index = -1;
    while (topology->GetNextEvolvableSynapseOfClass(index, 0))
        mGenomeLayout->DecodeSynapseParameters(genome, block++, slots[(size_t)index]);
    for (unsigned short n = 0; n < topology->GetSynapseClassNumber(); ++n)
    {
        const unsigned short synapseClass = topology->GetNthSynapseClass(n);
        index = -1;
        if (!topology->GetNextEvolvableSynapseOfClass(index, synapseClass))
            continue;
        std::vector<ParamRecord> params;
        mGenomeLayout->DecodeSynapseParameters(genome, block++, params);
        do
        {
            if (Synapse* synapse = slots[(size_t)index])
                synapse->SetParameters(params);
        } while (topology->GetNextEvolvableSynapseOfClass(index, synapseClass));
    }
}

NeuronType SpikingNNFactory::GetReceptorType() const
{
    return mReceptorType;
}

void SpikingNNFactory::SetReceptorType(NeuronType type)
{
    if (!IsReceptorType(type))
        return;
    // The flag is raised even if the value is the same as before, which costs a rebuild but
    // changes nothing else.
    mReceptorType = type;
    mParameterChanged = true;
}

NeuronType SpikingNNFactory::GetOutputACType() const
{
    return mOutputACType;
}

void SpikingNNFactory::SetOutputACType(NeuronType type)
{
    if (!IsOutputACType(type))
        return;
    mOutputACType = type;
    mParameterChanged = true;
}

unsigned char SpikingNNFactory::GetInternalSize() const
{
    return mInternalSize;
}

void SpikingNNFactory::SetInternalSize(unsigned char size)
{
    if (size > MAX_INTERNAL_SIZE)
        return;
    mInternalSize = size;
    mParameterChanged = true;
}

SpikingNNTopologyType SpikingNNFactory::GetTopologyType() const
{
    return mTopologyType;
}

void SpikingNNFactory::SetTopologyType(SpikingNNTopologyType type)
{
    if (type < SpikingNNTopology::FIRST_TYPE || type > SpikingNNTopology::LAST_TYPE)
        return;
    mTopologyType = type;
    mParameterChanged = true;
}

RegulatorType SpikingNNFactory::GetRegulatorType() const
{
    return mRegulatorType;
}

void SpikingNNFactory::SetRegulatorType(RegulatorType type)
{
    if (type != REGULATOR_NONE && type != REGULATOR_THRESHOLD)
        return;
    // A valid type always discards the old regulator, even one of the same kind, so pointers from
    // GetRegulator end here. The topology isn't marked for rebuilding because the regulator is no
    // part of it.
    mRegulator.reset();
    mRegulatorType = REGULATOR_NONE;
    if (type == REGULATOR_THRESHOLD)
    {
        mRegulator.reset(new ThresholdRegulator());
        mRegulatorType = mRegulator->GetType();
    }
}

Regulator* SpikingNNFactory::GetRegulator()
{
    return mRegulator.get();
}

bool SpikingNNFactory::GetParameterChanged() const
{
    // True from a settings change until the next GetNNTopology call, which clears it.
    return mParameterChanged;
}

bool SpikingNNFactory::IsReceptorType(long type)
{
    // Relies on the receptor types being consecutive in the enum; a new one must lie between these
    // two ends. Taking a long lets a raw number be tested before it is cast.
    return type >= NTYPE_SPIKING_RATE_RECEPTOR && type <= NTYPE_SPKING_RATE_PATTERN_RECEPTOR;
}

bool SpikingNNFactory::IsOutputACType(long type)
{
    return type >= NTYPE_SPIKING_RATE_AC && type <= NTYPE_SPIKING_01_AC;
}
