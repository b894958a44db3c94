#ifndef MORAVEL_UTILS_PCA_SANGERRULE_H
#define MORAVEL_UTILS_PCA_SANGERRULE_H

#include <functional>
#include <string>
#include <vector>

// Reduces a row of grey-level pixels (sampled from a linear camera image) to
// a few principal-component projections. The frames of an epoch are
// recorded one per cycle; an analysis of the frames recorded so far
// (per-pixel mean, frames centred and scaled by the largest centred norm,
// covariance matrix, Jacobi eigen-decomposition, eigenvectors sorted by
// eigenvalue) makes the leading eigenvectors the projection weights.
//
// A projection is the weighted sum of the standardised pixels (the frame
// minus the mean, over 255 x sqrt(n)), times 10 over the largest eigenvalue.
// Projections are 0 while no analysis has found any variance (before the
// first analysis the eigenvalues are 0), and the projection onto a direction
// whose eigenvalue is (near) zero is 0: such a direction carries no
// variation of the record, and the decomposition leaves it arbitrary.
//
// Plain C++ without the GUI library; the weights start from the calling
// thread's random numbers (RandomTools). A non-converging decomposition is
// reported through the report function, if one is set.
class SangerRule
{
public:
    // Eigenvalues up to this share of the largest (and a largest one up to
    // MIN_VARIANCE) count as zero: single-precision rounding of the
    // decomposition stays well below it.
    static constexpr float ZERO_EIGENVALUE_SHARE = 1e-5f;
    static constexpr float MIN_VARIANCE = 1e-6f;

    using Report = std::function<void(const std::string&)>;

    // `sizeInput` pixels per frame, `sizeOutput` projections (at most
    // sizeInput), room for `numMaxCycle` frames.
    SangerRule(unsigned char sizeInput, unsigned char sizeOutput, unsigned short numMaxCycle);

    void SetReport(Report report) { mReport = std::move(report); }

    // Zeroes the standardised input, the eigenvalues, the scaled input, the
    // mean, the covariance and eigenvector matrices and the outputs; every
    // weight becomes RandomTools::RandFloat(0.1), row by row.
    void InitialisationValues();
    // Row `numCycle` of the record receives input[i x interval] for every
    // pixel i. False, and nothing recorded, at or beyond the record's end.
    bool SaveVisualData(const unsigned char* input, unsigned short numCycle, unsigned interval);
    // The projections of the frame input[i x interval]: GetSizeOutput()
    // values, owned by the rule, valid until the next call.
    const float* ProjectionPC(const unsigned char* input, unsigned interval);
    // Analyses the first `numCycle` recorded frames (at most the record's
    // size; nothing happens for none). False when the decomposition did not
    // converge: the analysis then goes on with its estimates.
    bool ApplyPCAnalytic(unsigned short numCycle);
    // Weight row j becomes the j-th principal direction (eigenvector column j).
    void SangerWeightComePCAnalytic();
    // The standardised input of the last projection (GetSizeInput() values).
    const float* GetVisionStandardised() const { return mInputStandardised.data(); }
    // True when any sampled pixel is below 245 (the row is not saturated).
    bool StateInput(const unsigned char* input, unsigned interval) const;

    unsigned char GetSizeInput() const { return mSizeInput; }
    unsigned char GetSizeOutput() const { return mSizeOutput; }
    unsigned short GetNumMaxCycle() const { return mNumMaxCycle; }
    const std::vector<float>& GetOutput() const { return mOutput; }
    const std::vector<float>& GetMeanData() const { return mMeanData; }
    const std::vector<float>& GetEigenValues() const { return mEigenValue; }
    // n x n, row-major, eigenvectors as columns.
    const std::vector<float>& GetEigenVectors() const { return mEigenVector; }
    // m x n, row j = output j.
    const std::vector<float>& GetWeights() const { return mSangerWeight; }
    float GetMaxNorm() const { return mMaxNorm; }

private:
    // The pixels scaled into mInputTemp and standardised; returns the standardised input.
    const float* StandardisedValues(const unsigned char* input, unsigned interval);
    // y_j = sum over i of weight (j, i) x x_i, into mOutput.
    float* ComputeOutputLinear(const float* x);
    // y_j x 10 / largest eigenvalue, 0 where the eigenvalues show no variance.
    void OutputMagnitude(float* y);
    // Mean, centred frames, their norms and the largest one; mStandData.
    void Standardized(const std::vector<float>& frames, unsigned numFrames);
    void CovarianceMatrix(unsigned numFrames);
    void OrderedEigenV();

    unsigned char mSizeInput;
    unsigned char mSizeOutput;
    unsigned short mNumMaxCycle;
    std::vector<float> mOutput;
    std::vector<float> mInputTemp;
    std::vector<float> mSangerWeight;
    std::vector<float> mInputStandardised;
    std::vector<float> mMeanData;
    float mMaxNorm;
    std::vector<unsigned char> mVisionData;
    std::vector<float> mStandData;
    std::vector<float> mNormData;
    std::vector<float> mCovarianceData;
    std::vector<float> mEigenValue;
    std::vector<float> mEigenVector;
    Report mReport;
};

#endif
