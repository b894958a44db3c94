/*
 * Guards a board network's state: neuron, sensor and update numbers are checked here before they
 * index the state or reach the board code, while whole-network operations are passed straight on.
 */
#include "nn/picspiking/picnnwrapper.h"

// Value-initialises the state, so its plain members do not start out indeterminate before BuildNN
// or Init is called.
PicNNWrapper::PicNNWrapper() : mState()
{
}

void PicNNWrapper::BuildNN(const unsigned char* genomeBuffer)
{
    pnn_build_nn(&mState, genomeBuffer);
}

void PicNNWrapper::Init()
{
    pnn_init(&mState);
}

void PicNNWrapper::Cycle()
{
    pnn_cycle(&mState);
}

void PicNNWrapper::Update(unsigned char update)
{
    if (update < PNN_UPDATES_PER_CYCLE)
        pnn_update(&mState, update);
}

void PicNNWrapper::SetSensorValue(unsigned char sensor, unsigned char value)
{
    // The pattern is looked up once and stays in the state until it is set again. An unsigned char
    // limits the table index to 0 ... 255.
    if (sensor < PNN_NUM_SENSORS)
        mState.pnnSensors[sensor] = pnnTemporalSpikeSequence[value];
}

unsigned char PicNNWrapper::GetSpikeCount(unsigned char neuron) const
{
    // The index is unsigned, so one upper bound check covers every bad value.
    return neuron < PNN_NUM_NEURONS ? mState.pnnSpikeCounter[neuron] : 0;
}

void PicNNWrapper::ResetSpikeCounter(unsigned char neuron)
{
    if (neuron < PNN_NUM_NEURONS)
        mState.pnnSpikeCounter[neuron] = 0;
}

unsigned char PicNNWrapper::GetNeuronSigns() const
{
    return mState.pnnSigns;
}

unsigned char PicNNWrapper::GetConn(unsigned char neuron) const
{
    return neuron < PNN_NUM_NEURONS ? mState.pnnConn[neuron] : 0;
}

pnnInput PicNNWrapper::GetConnS(unsigned char neuron) const
{
    return neuron < PNN_NUM_NEURONS ? mState.pnnConnS[neuron] : 0;
}

pnnInput PicNNWrapper::GetSensorInst() const
{
    return mState.pnnSensorsInst;
}

unsigned char PicNNWrapper::GetSpikes() const
{
    return mState.pnnSpikes;
}

unsigned char PicNNWrapper::GetMemPot(unsigned char neuron) const
{
    return neuron < PNN_NUM_NEURONS ? mState.pnnMemPot[neuron] : 0;
}
