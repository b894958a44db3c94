/*
 * Learns projection weights from recorded pixel rows and applies them to new ones. SaveVisualData
 * fills the byte record, ApplyPCAnalytic turns its leading rows into a mean, a covariance matrix
 * and sorted eigenpairs, and SangerWeightComePCAnalytic then copies the leading eigenvectors into
 * the weights that ProjectionPC uses. Until that last call, projections combine the new mean and
 * eigenvalues with the earlier weights. The member buffers are sized once in the constructor and
 * reused.
 */
#include "utils/pca/sangerrule.h"

#include <algorithm>
#include <cmath>

#include "utils/pca/jacobi.h"
#include "utils/randomtools.h"

// Members initialise in declaration order, and mOutput and mSangerWeight take their size from the
// already clamped mSizeOutput, so it must stay declared before them. Asking for 10 outputs of 4
// pixels gives 4, which keeps every output index within the eigenpairs.
SangerRule::SangerRule(unsigned char sizeInput, unsigned char sizeOutput, unsigned short numMaxCycle)
    : mSizeInput(sizeInput), mSizeOutput(std::min(sizeOutput, sizeInput)), mNumMaxCycle(numMaxCycle),
      mOutput(mSizeOutput, 0.0f), mInputTemp(sizeInput, 0.0f), mSangerWeight((size_t)mSizeOutput * sizeInput, 0.0f),
      mInputStandardised(sizeInput, 0.0f), mMeanData(sizeInput, 0.0f), mMaxNorm(1.0f),
      mVisionData((size_t)numMaxCycle * sizeInput, 0), mStandData((size_t)numMaxCycle * sizeInput, 0.0f),
      mNormData(numMaxCycle, 0.0f), mCovarianceData((size_t)sizeInput * sizeInput, 0.0f),
      mEigenValue(sizeInput, 0.0f), mEigenVector((size_t)sizeInput * sizeInput, 0.0f)
{
}

// The recorded frames and mMaxNorm keep their contents. With the eigenvalues at 0, OutputMagnitude
// gives 0 whatever the random weights are.
void SangerRule::InitialisationValues()
{
    std::fill(mInputStandardised.begin(), mInputStandardised.end(), 0.0f);
    std::fill(mEigenValue.begin(), mEigenValue.end(), 0.0f);
    std::fill(mInputTemp.begin(), mInputTemp.end(), 0.0f);
    std::fill(mMeanData.begin(), mMeanData.end(), 0.0f);
    std::fill(mCovarianceData.begin(), mCovarianceData.end(), 0.0f);
    std::fill(mEigenVector.begin(), mEigenVector.end(), 0.0f);
    std::fill(mOutput.begin(), mOutput.end(), 0.0f);
    for (float& weight : mSangerWeight)
        weight = RandomTools::RandFloat(0.1f);
}

bool SangerRule::SaveVisualData(const unsigned char* input, unsigned short numCycle, unsigned interval)
{
    if (numCycle >= mNumMaxCycle)
        return false;
    // Rows are packed without gaps, while the source is read in steps: 10 pixels at interval 3
    // read input up to index 27.
    unsigned char* row = &mVisionData[(size_t)numCycle * mSizeInput];
    for (unsigned i = 0; i < mSizeInput; ++i)
        row[i] = input[i * interval];
    return true;
}

const float* SangerRule::ProjectionPC(const unsigned char* input, unsigned interval)
{
    float* y = ComputeOutputLinear(StandardisedValues(input, interval));
    OutputMagnitude(y);
    return y;
}

const float* SangerRule::StandardisedValues(const unsigned char* input, unsigned interval)
{
    // 65025 is 255 squared, so 4 pixels give a divisor of 510. No pixel differs from its mean by
    // more than 255, which keeps the length of the standardised vector within 1, apart from
    // rounding.
    const float scale = std::sqrt((float)mSizeInput * 65025.0f);
    for (unsigned i = 0; i < mSizeInput; ++i)
    {
        mInputTemp[i] = (float)input[i * interval];
        mInputStandardised[i] = (mInputTemp[i] - mMeanData[i]) / scale;
    }
    return mInputStandardised.data();
}

float* SangerRule::ComputeOutputLinear(const float* x)
{
    for (unsigned j = 0; j < mSizeOutput; ++j)
    {
        const float* weights = &mSangerWeight[(size_t)j * mSizeInput];
        mOutput[j] = 0.0f;
        for (unsigned i = 0; i < mSizeInput; ++i)
            mOutput[j] += weights[i] * x[i];
    }
    return mOutput.data();
}

void SangerRule::OutputMagnitude(float* y)
{
    // Index 0 holds the largest eigenvalue only because OrderedEigenV has sorted them.
    const float largest = mSizeInput > 0 ? mEigenValue[0] : 0.0f;
    const bool variance = largest > MIN_VARIANCE;
    for (unsigned j = 0; j < mSizeOutput; ++j)
    {
        // With a largest eigenvalue of 0.5 the cut lies at 0.000005, and a raw output of 0.2
        // becomes 0.2 x 10 / 0.5 = 4.
        if (variance && mEigenValue[j] > ZERO_EIGENVALUE_SHARE * largest)
            y[j] = y[j] * 10.0f / largest;
        else
            y[j] = 0.0f;
        mOutput[j] = y[j];
    }
}

bool SangerRule::ApplyPCAnalytic(unsigned short numCycle)
{
    const unsigned frames = std::min(numCycle, mNumMaxCycle);
    // Returning here avoids a division by zero frames and leaves the results of the previous
    // analysis in place.
    if (frames == 0 || mSizeInput == 0)
        return true;
    std::vector<float> f(mVisionData.begin(), mVisionData.begin() + (size_t)frames * mSizeInput);
    Standardized(f, frames);
    CovarianceMatrix(frames);
    // The decomposition works in place, so mCovarianceData no longer holds the covariances
    // afterwards.
    const JacobiResult result = Jacobi::Decompose(mCovarianceData.data(), mSizeInput, mEigenValue.data(),
                                                  mEigenVector.data());
    if (!result.converged && mReport)
        mReport("Too many iterations in routine jacobi: (" + std::to_string(result.rotations) + ").");
    // Estimates that did not converge are sorted too, since the scaling and the choice of weights
    // both rely on the order.
    OrderedEigenV();
    return result.converged;
}

void SangerRule::Standardized(const std::vector<float>& frames, unsigned numFrames)
{
    const unsigned n = mSizeInput;
    mMaxNorm = 1.0f;
    for (unsigned i = 0; i < n; ++i)
    {
        float sum = 0.0f;
        for (unsigned r = 0; r < numFrames; ++r)
            sum += frames[(size_t)r * n + i];
        mMeanData[i] = sum / (float)numFrames;
    }
    float largest = 0.0f;
    for (unsigned r = 0; r < numFrames; ++r)
    {
        float squares = 0.0f;
        for (unsigned i = 0; i < n; ++i)
        {
            const float centred = frames[(size_t)r * n + i] - mMeanData[i];
            mStandData[(size_t)r * n + i] = centred;
            squares += centred * centred;
        }
        mNormData[r] = std::sqrt(squares);
        largest = std::max(largest, mNormData[r]);
    }
    // The divisor never falls below 1, so identical frames, whose norms are all 0, cause no
    // division by zero. Norms of 3 and 5 are divided by 5; a largest norm of 0.4 leaves the frames
    // unscaled.
    if (largest > 1.0f)
        mMaxNorm = largest;
    for (unsigned r = 0; r < numFrames; ++r)
        for (unsigned i = 0; i < n; ++i)
            mStandData[(size_t)r * n + i] /= mMaxNorm;
}

void SangerRule::CovarianceMatrix(unsigned numFrames)
{
    const unsigned n = mSizeInput;
    // The frames are already centred, so these means are close to 0 and take out what rounding has
    // left.
    std::vector<float> mean(n, 0.0f);
    for (unsigned i = 0; i < n; ++i)
    {
        for (unsigned r = 0; r < numFrames; ++r)
            mean[i] += mStandData[(size_t)r * n + i];
        mean[i] /= (float)numFrames;
    }
    for (unsigned i = 0; i < n; ++i)
    {
        for (unsigned j = i; j < n; ++j)
        {
            float sum = 0.0f;
            for (unsigned r = 0; r < numFrames; ++r)
                sum += (mStandData[(size_t)r * n + i] - mean[i]) * (mStandData[(size_t)r * n + j] - mean[j]);
            // The sum is divided by the number of frames, not by one less: values of 0.5 and -0.5
            // give a variance of 0.25. Each pair is computed once and mirrored.
            mCovarianceData[i * n + j] = mCovarianceData[j * n + i] = sum / (float)numFrames;
        }
    }
}

void SangerRule::OrderedEigenV()
{
    Jacobi::SortDecreasing(mEigenValue.data(), mEigenVector.data(), mSizeInput);
}

void SangerRule::SangerWeightComePCAnalytic()
{
    const unsigned n = mSizeInput;
    // This transposes: eigenvectors are columns, weights are rows, so ComputeOutputLinear can walk
    // one direction through adjacent elements.
    for (unsigned j = 0; j < mSizeOutput; ++j)
        for (unsigned i = 0; i < n; ++i)
            mSangerWeight[(size_t)j * n + i] = mEigenVector[(size_t)i * n + j];
}

bool SangerRule::StateInput(const unsigned char* input, unsigned interval) const
{
    // The first pixel below 245 settles the answer.
    for (unsigned i = 0; i < mSizeInput; ++i)
        if (input[i * interval] < 245)
            return true;
    return false;
}
