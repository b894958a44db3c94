/*
 * Holds one SnnState and forwards to the snn_* functions, adding the index checks that the board
 * code does not make.
 */
#include "nn/picsigmoid/picsigmnnwrapper.h"

// Value-initialization zeroes the weights too, which snn_init leaves alone. An Update before any
// BuildNN therefore has defined input: every sum is 0 and both activations become 128.
PicSigmNNWrapper::PicSigmNNWrapper() : mState()
{
}

void PicSigmNNWrapper::BuildNN(const unsigned char* genomeBuffer)
{
    snn_build_nn(&mState, genomeBuffer);
}

void PicSigmNNWrapper::Init()
{
    snn_init(&mState);
}

void PicSigmNNWrapper::Update()
{
    snn_update(&mState);
}

void PicSigmNNWrapper::SetSensorValue(unsigned char sensor, unsigned char value)
{
    if (sensor < SNN_NUM_SENSORS)
        mState.snnSensor[sensor] = value;
}

unsigned char PicSigmNNWrapper::GetSensorValue(unsigned char sensor) const
{
    return sensor < SNN_NUM_SENSORS ? mState.snnSensor[sensor] : 0;
}

unsigned char PicSigmNNWrapper::GetMemPot(unsigned char neuron) const
{
    return neuron < SNN_NUM_NEURONS ? mState.snnMemPot[neuron] : 0;
}

signed char PicSigmNNWrapper::GetConn(unsigned char neuron, unsigned char input) const
{
    return neuron < SNN_NUM_NEURONS && input < SNN_NUM_WEIGHTS ? mState.snnConn[neuron][input] : 0;
}
