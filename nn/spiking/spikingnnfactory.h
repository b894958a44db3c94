#ifndef MORAVEL_NN_SPIKING_SPIKINGNNFACTORY_H
#define MORAVEL_NN_SPIKING_SPIKINGNNFACTORY_H

#include <memory>

#include "ga/genomelayout.h"
#include "nn/neuralnetworkfactory.h"
#include "nn/spiking/regulator.h"
#include "nn/spiking/spikingnntopology.h"

class Neuron;
class SpikingNN;
class Synapse;

// Builds spiking networks. The topology (receptor and converter kind,
// number of internal neurons, connectivity) fixes which neurons are
// evolvable and which synapse slots may hold an evolvable synapse; the
// genome layout says which of their parameters come from the genome and with
// how many genes. With the defaults a genome holds one sign gene per
// evolvable neuron and one existence gene per evolvable synapse slot.
//
// Every network built gets a genome log in the output directory and the
// factory's activity regulator, if one is chosen. The factory owns the
// layout, the topology and the regulator.
class SpikingNNFactory : public NeuralNetworkFactory
{
public:
    static constexpr unsigned char MAX_INTERNAL_SIZE = 50;
    // Genes per parameter the encoding dialog accepts.
    static constexpr unsigned char MAX_PARAM_BITS = 16;
    // Range of a digital parameter's fixed value in the encoding dialog.
    static constexpr int MIN_DIGITAL_DEFAULT = -10000;
    static constexpr int MAX_DIGITAL_DEFAULT = 10000;
    // Genome lengths are 16-bit numbers.
    static constexpr unsigned long MAX_GENOME_LENGTH = 65535;

    explicit SpikingNNFactory(INNContext* modelSettings);
    ~SpikingNNFactory() override;

    // Reads every attribute (see SaveSelf); a missing one, or one holding a
    // value the dialogs would refuse, keeps the current value with a status
    // line naming the attribute. A valid "regulator" replaces the regulator
    // by a new one of that kind. The topology is rebuilt afterwards.
    void Load(XMLElement* element, XMLLoader* loader) override;
    // internal_size, receptor_type, output_ac_type, update_cycle,
    // window_length, topology_type, regulator, then for every layout
    // parameter NAME_bits, NAME_default_value, NAME_min and (analog only)
    // NAME_max.
    XMLElement* SaveSelf() override;
    wxString GetXMLName() override;
    static wxString GetStaticXMLType();

    // A network for the genome, or null (with a status line) when the
    // genome is shorter than the encoding or the network would have more
    // neurons than a network can hold.
    NeuralNetwork* Create(Genome* genome) override;
    // Gives the layout the topology's evolvable counts and returns its
    // length. A length beyond 16 bits or a network too large to build is
    // refused: 0, with a status line.
    unsigned short GetGenomeLength() override;
    // Bits (and fixed values or bounds) of every layout parameter; returns
    // the new genome length.
    unsigned short ConfigGenomeEncoding() override;
    // Receptor, converter, updates per cycle, output window, internal
    // neurons, topology and regulator.
    void ConfigNeuralNetwork() override;
    NeuralNetworkType GetType() override;

    // Writes the genome log of a network just built from `genome`. A log
    // that cannot be written is reported and kept for TakeLogFailure.
    virtual void LogNN(Genome* genome, NeuralNetwork* network);
    bool TakeLogFailure(wxString& failure) override;
    virtual wxString GetShortXMLName();
    // The topology of the current settings and the current experiment's
    // input and output counts, built anew when the settings changed or the
    // counts differ from the ones it was built for.
    virtual SpikingNNTopology* GetNNTopology();
    virtual GenomeLayout* GetGenomeLayout();
    // An empty network on the current topology (the caller owns it).
    virtual SpikingNN* CreateNeuralNetwork();
    // A neuron of the model that has this type; null for any other type.
    virtual Neuron* CreateNeuron(NeuronType type);
    // A synapse of the type from pre to post, registered with both (post
    // owns it); null for another type or a missing neuron.
    virtual Synapse* CreateSynapse(Neuron* pre, Neuron* post, SynapseType type);

    // Accessors; the setters ignore values the dialogs would refuse and
    // mark the topology for rebuilding.
    NeuronType GetReceptorType() const;
    void SetReceptorType(NeuronType type);
    NeuronType GetOutputACType() const;
    void SetOutputACType(NeuronType type);
    unsigned char GetInternalSize() const;
    void SetInternalSize(unsigned char size);
    SpikingNNTopologyType GetTopologyType() const;
    void SetTopologyType(SpikingNNTopologyType type);
    RegulatorType GetRegulatorType() const;
    // Replaces the regulator by a new one of the type (none for
    // REGULATOR_NONE); other values are ignored.
    void SetRegulatorType(RegulatorType type);
    Regulator* GetRegulator();
    bool GetParameterChanged() const;

    static bool IsReceptorType(long type);
    static bool IsOutputACType(long type);

protected:
    // Tells the layout the topology's evolvable neuron and synapse counts.
    void SyncLayoutCounts(SpikingNNTopology* topology);
    // The parameters of the encoding with their default genes and bounds.
    void AddLayoutParameters();
    // Decodes the neuron and the synapse gene blocks into the network.
    void DecodeNeurons(Genome* genome, SpikingNN* network, SpikingNNTopology* topology);
    void DecodeSynapses(Genome* genome, SpikingNN* network, SpikingNNTopology* topology,
                        std::vector<Synapse*>& slots);
    // Loads the attributes of every layout parameter.
    void LoadLayoutParameters(XMLElement* element);

    NeuronType mReceptorType;
    NeuronType mOutputACType;
    unsigned char mInternalSize;
    std::unique_ptr<Regulator> mRegulator;
    RegulatorType mRegulatorType;
    SpikingNNTopologyType mTopologyType;
    std::unique_ptr<GenomeLayout> mGenomeLayout;
    std::unique_ptr<SpikingNNTopology> mNNTopology;
    bool mParameterChanged;
    // The first genome log that could not be written since the last
    // TakeLogFailure: " \"path\" (reason)".
    wxString mLogFailure;
};

#endif
