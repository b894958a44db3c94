#include "utils/pca/jacobi.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
// One plane rotation of the pair (x, y) = (m[first], m[second]) by the
// rotation of sine s and tau = s / (1 + cos).
inline void Rotate(float* m, unsigned first, unsigned second, float s, float tau)
{
    const float g = m[first];
    const float h = m[second];
    m[first] = g - s * (h + g * tau);
    m[second] = h + s * (g - h * tau);
}

// True when adding `g` leaves the float magnitude of `d` unchanged.
inline bool Negligible(float g, float d)
{
    return (float)(std::fabs(d) + g) == (float)std::fabs(d);
}
} // namespace

JacobiResult Jacobi::Decompose(float* a, unsigned n, float* values, float* vectors)
{
    JacobiResult result{true, 0};
    if (n == 0)
        return result;
    // b: the diagonal at the start of the sweep; z: the corrections of the
    // diagonal accumulated during the sweep (added to b at its end, which
    // keeps the rounding of many small updates out of the eigenvalues).
    std::vector<float> b(n), z(n, 0.0f);
    for (unsigned p = 0; p < n; ++p)
    {
        for (unsigned q = 0; q < n; ++q)
            vectors[p * n + q] = p == q ? 1.0f : 0.0f;
        b[p] = values[p] = a[p * n + p];
    }

    for (unsigned sweep = 1; sweep <= MAX_SWEEPS; ++sweep)
    {
        float sum = 0.0f;
        for (unsigned p = 0; p + 1 < n; ++p)
            for (unsigned q = p + 1; q < n; ++q)
                sum += std::fabs(a[p * n + q]);
        if (sum == 0.0f)
            return result;
        const float threshold = sweep < 4 ? 0.2f * sum / (float)(n * n) : 0.0f;

        for (unsigned p = 0; p + 1 < n; ++p)
        {
            for (unsigned q = p + 1; q < n; ++q)
            {
                float& apq = a[p * n + q];
                const float g = 100.0f * std::fabs(apq);
                if (sweep > 4 && Negligible(g, values[p]) && Negligible(g, values[q]))
                {
                    apq = 0.0f;
                    continue;
                }
                if (!(std::fabs(apq) > threshold))
                    continue;

                float h = values[q] - values[p];
                float t;
                if (Negligible(g, h))
                {
                    t = apq / h;
                }
                else
                {
                    const float theta = 0.5f * h / apq;
                    t = 1.0f / (std::fabs(theta) + std::sqrt(1.0f + theta * theta));
                    if (theta < 0.0f)
                        t = -t;
                }
                const float c = 1.0f / std::sqrt(1.0f + t * t);
                const float s = t * c;
                const float tau = s / (1.0f + c);
                h = t * apq;
                z[p] -= h;
                z[q] += h;
                values[p] -= h;
                values[q] += h;
                apq = 0.0f;
                // The upper triangle only: rows and columns p and q.
                for (unsigned j = 0; j < p; ++j)
                    Rotate(a, j * n + p, j * n + q, s, tau);
                for (unsigned j = p + 1; j < q; ++j)
                    Rotate(a, p * n + j, j * n + q, s, tau);
                for (unsigned j = q + 1; j < n; ++j)
                    Rotate(a, p * n + j, q * n + j, s, tau);
                for (unsigned j = 0; j < n; ++j)
                    Rotate(vectors, j * n + p, j * n + q, s, tau);
                ++result.rotations;
            }
        }
        for (unsigned p = 0; p < n; ++p)
        {
            b[p] += z[p];
            values[p] = b[p];
            z[p] = 0.0f;
        }
    }
    result.converged = false;
    return result;
}

void Jacobi::SortDecreasing(float* values, float* vectors, unsigned n)
{
    for (unsigned k = 0; k + 1 < n; ++k)
    {
        unsigned largest = k;
        for (unsigned i = k + 1; i < n; ++i)
            if (values[i] >= values[largest])
                largest = i;
        if (largest == k)
            continue;
        std::swap(values[k], values[largest]);
        for (unsigned row = 0; row < n; ++row)
            std::swap(vectors[row * n + k], vectors[row * n + largest]);
    }
}
