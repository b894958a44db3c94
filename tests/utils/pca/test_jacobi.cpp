// The Jacobi eigen-decomposition on small symmetric matrices with known
// eigenpairs, its end in the first sweep for a diagonal matrix, its bound on
// a matrix it cannot diagonalise, and the ordering of eigenpairs.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "utils/pca/jacobi.h"

namespace
{
struct Decomposition
{
    std::vector<float> values;
    std::vector<float> vectors; // row-major, eigenvectors as columns
    JacobiResult result;
};

Decomposition Decompose(std::vector<float> a)
{
    const unsigned n = (unsigned)std::lround(std::sqrt((double)a.size()));
    Decomposition d;
    d.values.assign(n, 0.0f);
    d.vectors.assign(n * n, 0.0f);
    d.result = Jacobi::Decompose(a.data(), n, d.values.data(), d.vectors.data());
    return d;
}

std::vector<float> Column(const std::vector<float>& m, unsigned n, unsigned k)
{
    std::vector<float> c(n);
    for (unsigned i = 0; i < n; ++i)
        c[i] = m[i * n + k];
    return c;
}

float Dot(const std::vector<float>& a, const std::vector<float>& b)
{
    float s = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        s += a[i] * b[i];
    return s;
}
} // namespace

TEST(Jacobi, FindsTheKnownEigenpairsOfSmallMatrices)
{
    const float r2 = std::sqrt(2.0f);
    struct Case
    {
        const char* what;
        std::vector<float> matrix;
        // Known eigenpairs: value, then the unit vector (any sign).
        std::vector<std::pair<float, std::vector<float>>> pairs;
    };
    // Q D Q^T with the orthonormal Hadamard columns Q / 2 and D = 4, 3, 2, 1.
    const float h[4][4] = {{1, 1, 1, 1}, {1, -1, 1, -1}, {1, 1, -1, -1}, {1, -1, -1, 1}};
    const float d[4] = {4, 3, 2, 1};
    std::vector<float> hadamard(16, 0.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                hadamard[i * 4 + j] += h[i][k] * d[k] * h[j][k] / 4.0f;

    const Case cases[] = {
        {"2 x 2", {2, 1, 1, 2}, {{3, {1 / r2, 1 / r2}}, {1, {1 / r2, -1 / r2}}}},
        {"3 x 3 second difference",
         {2, -1, 0, -1, 2, -1, 0, -1, 2},
         {{2 - r2, {0.5f, r2 / 2, 0.5f}}, {2, {1 / r2, 0, -1 / r2}}, {2 + r2, {0.5f, -r2 / 2, 0.5f}}}},
        {"4 x 4 from Hadamard columns",
         hadamard,
         {{4, {0.5f, 0.5f, 0.5f, 0.5f}},
          {3, {0.5f, -0.5f, 0.5f, -0.5f}},
          {2, {0.5f, 0.5f, -0.5f, -0.5f}},
          {1, {0.5f, -0.5f, -0.5f, 0.5f}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const unsigned n = (unsigned)c.pairs.size();
        const Decomposition got = Decompose(c.matrix);
        EXPECT_TRUE(got.result.converged);
        EXPECT_GT(got.result.rotations, 0u);
        for (const auto& pair : c.pairs)
        {
            // The computed pair with this eigenvalue.
            unsigned k = 0;
            for (unsigned i = 1; i < n; ++i)
                if (std::fabs(got.values[i] - pair.first) < std::fabs(got.values[k] - pair.first))
                    k = i;
            EXPECT_NEAR(pair.first, got.values[k], 1e-5);
            const std::vector<float> v = Column(got.vectors, n, k);
            EXPECT_NEAR(1.0f, std::fabs(Dot(v, pair.second)), 1e-5) << "eigenvector of " << pair.first;
            // A v = lambda v on the original matrix.
            for (unsigned i = 0; i < n; ++i)
            {
                float av = 0.0f;
                for (unsigned j = 0; j < n; ++j)
                    av += c.matrix[i * n + j] * v[j];
                EXPECT_NEAR(pair.first * v[i], av, 1e-5);
            }
        }
        // The eigenvectors stay orthonormal.
        for (unsigned a = 0; a < n; ++a)
            for (unsigned b = 0; b < n; ++b)
                EXPECT_NEAR(a == b ? 1.0f : 0.0f, Dot(Column(got.vectors, n, a), Column(got.vectors, n, b)), 1e-5);
    }
}

TEST(Jacobi, ADiagonalMatrixEndsInTheFirstSweepWithTheIdentity)
{
    const Decomposition got = Decompose({5, 0, 0, 0, -1, 0, 0, 0, 2});
    EXPECT_TRUE(got.result.converged);
    EXPECT_EQ(0u, got.result.rotations);
    EXPECT_EQ((std::vector<float>{5, -1, 2}), got.values);
    EXPECT_EQ((std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}), got.vectors);
}

TEST(Jacobi, AMatrixItCannotDiagonaliseEndsAfterTheLastSweep)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Decomposition got = Decompose({1, nan, nan, 1});
    EXPECT_FALSE(got.result.converged);
}

TEST(Jacobi, SortingPutsTheLargestFirstAndTheLaterOfEqualOnesAhead)
{
    // Eigenvector k is the unit vector e_k, so the columns show where each pair went.
    std::vector<float> values = {1, 3, 2, 3};
    std::vector<float> vectors(16, 0.0f);
    for (int i = 0; i < 4; ++i)
        vectors[i * 4 + i] = 1.0f;
    Jacobi::SortDecreasing(values.data(), vectors.data(), 4);
    EXPECT_EQ((std::vector<float>{3, 3, 2, 1}), values);
    const int from[4] = {3, 1, 2, 0}; // position k holds the pair that started at from[k]
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(i == from[k] ? 1.0f : 0.0f, vectors[i * 4 + k]) << "column " << k << " row " << i;
}
