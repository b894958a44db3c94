#include "nn/iembeddednn.h"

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
