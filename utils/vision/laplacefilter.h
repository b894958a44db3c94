#ifndef MORAVEL_UTILS_VISION_LAPLACEFILTER_H
#define MORAVEL_UTILS_VISION_LAPLACEFILTER_H

#include <memory>

// A spatial edge detector for one-dimensional images such as the pixel row
// of a linear camera: each output is the absolute value of the row convolved
// with a small kernel (by default -0.5, 1, -0.5, so an interior output is
// |x[i] - (x[i-1] + x[i+1]) / 2|). The outputs of the edge pixels, where the
// kernel does not fit, copy their nearest interior neighbour.
//
// The filter owns its output array and overwrites it on every call; it keeps
// no memory between calls. Plain C++ without the GUI library: the simulated
// arena computes the board's filtered camera mode with it.
class LaplaceFilter
{
public:
    // Over `size` pixels. Without a kernel (`laplace` null) the default
    // 3-value kernel is used and `dimension` is ignored; otherwise the filter
    // takes ownership of `laplace` (`dimension` floats allocated with new[]).
    LaplaceFilter(unsigned char size, unsigned char dimension, float* laplace);
    ~LaplaceFilter();
    LaplaceFilter(const LaplaceFilter&) = delete;
    LaplaceFilter& operator=(const LaplaceFilter&) = delete;

    // 8-bit pixels, scaled to [0, 1] first. Returns the GetSize() outputs,
    // valid until the next call.
    const float* Apply(const unsigned char* pixels);
    const float* Apply(const float* input);

    unsigned char GetSize() const;
    unsigned char GetDimension() const;

private:
    unsigned char mSize;
    std::unique_ptr<float[]> mLaplace;
    unsigned char mDimension;
    std::unique_ptr<float[]> mOutput;
    std::unique_ptr<float[]> mTemp;
};

#endif
