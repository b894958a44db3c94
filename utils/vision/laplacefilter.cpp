/*
 * Runs a small kernel over one row of pixels and returns the absolute responses. The byte overload
 * scales its input into mTemp and hands over to the float overload, which fills mOutput in three
 * steps: interior sums, edge copies, then absolute values. Both overloads return the same array,
 * so a second call overwrites the first result.
 */
#include "utils/vision/laplacefilter.h"

#include <cmath>

LaplaceFilter::LaplaceFilter(unsigned char size, unsigned char dimension, float* laplace)
    : mSize(size), mLaplace(laplace), mDimension(dimension), mOutput(new float[size]()), mTemp(new float[size]())
{
    if (!mLaplace)
    {
        mLaplace.reset(new float[3]{-0.5f, 1.0f, -0.5f});
        mDimension = 3;
    }
}

LaplaceFilter::~LaplaceFilter() = default;

const float* LaplaceFilter::Apply(const unsigned char* pixels)
{
    for (unsigned i = 0; i < mSize; ++i)
        mTemp[i] = pixels[i] / 255.0f;
    return Apply(mTemp.get());
}

const float* LaplaceFilter::Apply(const float* input)
{
    const int size = mSize;
    // With 8 pixels and a 3-value kernel h is 1, so the kernel is centred on pixels 1 to 6.
    const int h = mDimension / 2;
    // A kernel as wide as the row or wider fits nowhere: every output is 0
    // rather than a read outside the row.
    const int first = h;
    const int last = size - h - 1;
    if (last < first)
    {
        for (int i = 0; i < size; ++i)
            mOutput[i] = 0.0f;
        return mOutput.get();
    }
    for (int i = first; i <= last; ++i)
    {
        float sum = 0.0f;
        for (int j = 0; j < mDimension; ++j)
            sum += input[i - h + j] * mLaplace[j];
        mOutput[i] = sum;
    }
    for (int i = 0; i < first; ++i)
        mOutput[i] = mOutput[first];
    for (int i = last + 1; i < size; ++i)
        mOutput[i] = mOutput[last];
    for (int i = 0; i < size; ++i)
        mOutput[i] = std::fabs(mOutput[i]);
    return mOutput.get();
}

unsigned char LaplaceFilter::GetSize() const
{
    return mSize;
}

unsigned char LaplaceFilter::GetDimension() const
{
    return mDimension;
}
