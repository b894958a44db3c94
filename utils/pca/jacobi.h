#ifndef MORAVEL_UTILS_PCA_JACOBI_H
#define MORAVEL_UTILS_PCA_JACOBI_H

// Eigen-decomposition of a real symmetric matrix by the cyclic Jacobi method
// (the classic routine: plane rotations, sweep by sweep, until the sum of the
// off-diagonal magnitudes is exactly 0), on single-precision data. Plain C++
// without the GUI library.
//
// Matrices are n x n, row-major: element (i, j) is m[i * n + j].

struct JacobiResult
{
    bool converged;      // false when MAX_SWEEPS sweeps did not suffice
    unsigned rotations;  // rotations done
};

class Jacobi
{
public:
    static constexpr unsigned MAX_SWEEPS = 50;

    // Diagonalises `a` (its upper triangle is overwritten, its lower one is
    // left as it was) and writes the eigenvalues into `values` (n) and the
    // eigenvectors as the columns of `vectors` (n x n; column k belongs to
    // values[k]), both in no particular order. Without convergence the
    // current estimates are left there.
    //
    // During the first three sweeps only elements above a threshold of
    // 0.2 x (off-diagonal sum) / n^2 are rotated away; from the fifth sweep on
    // an element too small to change either diagonal element in float
    // precision (after multiplying it by 100) is set to 0 without a rotation.
    static JacobiResult Decompose(float* a, unsigned n, float* values, float* vectors);

    // Sorts the eigenpairs into decreasing eigenvalue order by selection:
    // position k receives the largest value of positions k ... n - 1 (the
    // last of several equal ones), and the eigenvector columns move with
    // their values.
    static void SortDecreasing(float* values, float* vectors, unsigned n);
};

#endif
