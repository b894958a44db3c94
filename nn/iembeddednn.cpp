#include "nn/iembeddednn.h"

#include <cmath>

IEmbeddedNN::IEmbeddedNN() : mEmbeddedGenomeBuffer(nullptr), mEmbeddedGenomeBufferSize(0)
{
}

IEmbeddedNN::~IEmbeddedNN() = default;

unsigned char* IEmbeddedNN::GetEmbeddedGenomeBuffer()
{
    return mEmbeddedGenomeBuffer;
}

unsigned char IEmbeddedNN::GetEmbeddedGenomeBufferSize()
{
    return mEmbeddedGenomeBufferSize;
}

void IEmbeddedNN::AllocEmbeddedGenomeBuffer(unsigned char size)
{
    mBufferStorage.reset(new unsigned char[size]());
    mEmbeddedGenomeBuffer = mBufferStorage.get();
    mEmbeddedGenomeBufferSize = size;
}

unsigned char IEmbeddedNN::InputToSensorValue(float input)
{
    // In single precision, as the board's emulation has always multiplied.
    const float scaled = input * 255.0f;
    if (std::isnan(scaled))
        return 0;
    // Far beyond any sensor value only the low byte matters; limiting keeps
    // the conversion to an integer defined (infinities included).
    const float limit = 1.0e15f;
    const float bounded = scaled > limit ? limit : (scaled < -limit ? -limit : scaled);
    const long long whole = (long long)bounded; // toward zero
    return (unsigned char)(whole & 0xFF);
}
