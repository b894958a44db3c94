#ifndef MORAVEL_NN_NEURALNETWORKFACTORY_H
#define MORAVEL_NN_NEURALNETWORKFACTORY_H

#include <wx/string.h>

#include "nn/nntypes.h"
#include "utils/xml/xmlserializable.h"

class Genome;
class INNContext;
class NeuralNetwork;

// Builds the networks of one kind from genomes and knows the genome length
// its encoding needs. The number of network inputs and outputs comes from the
// current settings (`mModelSettings`, not owned).
class NeuralNetworkFactory : public XMLSerializable
{
public:
    explicit NeuralNetworkFactory(INNContext* modelSettings);
    ~NeuralNetworkFactory() override;
    NeuralNetworkFactory(const NeuralNetworkFactory&) = delete;
    NeuralNetworkFactory& operator=(const NeuralNetworkFactory&) = delete;

    // Factories have no child objects and ignore their parent's name.
    void SaveChilds(XMLSaver* saver) override;
    void SetParentName(const wxString& name) override;

    // A new network for `genome` (the caller owns it), or null when the
    // genome cannot be decoded.
    virtual NeuralNetwork* Create(Genome* genome) = 0;
    // Takes back a network that Create returned, once nothing uses it any
    // more, so that the next Create may build its network in it instead of
    // allocating a new one. By default the network is deleted.
    virtual void Recycle(NeuralNetwork* network);
    virtual unsigned short GetGenomeLength() = 0;
    // Asks for the encoding settings; returns the resulting genome length.
    virtual unsigned short ConfigGenomeEncoding() = 0;
    // Asks for the architecture settings.
    virtual void ConfigNeuralNetwork() = 0;
    virtual NeuralNetworkType GetType() = 0;

    // Whether a per-individual log the factory writes (the spiking
    // network's genome log) has failed since the last call; `failure` then
    // names the file and the reason. The driver ends a run on it, since
    // the run's files would no longer tell what was evolved. The worker
    // that builds the networks asks. By default no factory writes logs.
    virtual bool TakeLogFailure(wxString& failure);

    INNContext* GetModelSettings();
    void SetModelSettings(INNContext* modelSettings);

    // Number of network kinds (NeuralNetworkType runs from 1 to this).
    static unsigned char GetNumTypes();

protected:
    INNContext* mModelSettings;
};

#endif
