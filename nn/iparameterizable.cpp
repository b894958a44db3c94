#include "nn/iparameterizable.h"

void IParameterizable::SetParameter(int id, float param)
{
    mParameters[id] = param;
    SetParameterSelf(id, param);
}

void IParameterizable::SetParameters(const std::vector<ParamRecord>& records)
{
    for (const ParamRecord& record : records)
        SetParameter(record.id, record.value);
}

float IParameterizable::GetParameter(int id)
{
    // operator[] inserts 0 for an unknown id, which is the intended reading.
    return mParameters[id];
}

void IParameterizable::SetParameterSelf(int, float)
{
}
