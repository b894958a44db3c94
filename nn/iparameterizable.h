#ifndef MORAVEL_NN_IPARAMETERIZABLE_H
#define MORAVEL_NN_IPARAMETERIZABLE_H

#include <map>
#include <vector>

// Identifier of a parameter (values in nn/paramids.h).
typedef int ParamID;

// One decoded parameter, as the genome layout produces them.
struct ParamRecord
{
    ParamID id;
    float value;
};

// Something whose parameters can be set by id: networks, neurons, synapses.
// Every value set is remembered; subclasses apply the ids they know in
// SetParameterSelf and pass the others on to their base class.
class IParameterizable
{
public:
    IParameterizable() = default;
    virtual ~IParameterizable() = default;

    // Stores `param` under `id` (replacing an earlier value), then applies it
    // with SetParameterSelf.
    virtual void SetParameter(int id, float param);
    // SetParameter for every record, in vector order.
    virtual void SetParameters(const std::vector<ParamRecord>& records);
    // The stored value; an id never set reads 0 and is stored from then on.
    virtual float GetParameter(int id);
    // Applies a parameter to the object; the base knows no ids.
    virtual void SetParameterSelf(int id, float param);
    // Forgets every stored value (GetParameter reads 0 again).
    void ClearParameters() { mParameters.clear(); }

protected:
    std::map<int, float> mParameters;
};

#endif
