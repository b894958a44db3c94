#include "arena/arenanoise.h"

#include <cmath>
#include <cstdlib>

namespace
{
// The ziggurat's layers (Marsaglia and Tsang, 2000): layer i covers
// |x| < x_i; a draw whose magnitude is below kn[i] lies inside the layer's
// rectangle under the density and is accepted at once.
struct ZigguratTables
{
    uint32_t kn[128];
    double wn[128];
    double fn[128];

    ZigguratTables()
    {
        const double m1 = 2147483648.0;
        const double vn = 9.91256303526217e-3; // area of each layer
        double dn = 3.442619855899, tn = dn;   // start of the tail
        const double q = vn / std::exp(-0.5 * dn * dn);
        kn[0] = static_cast<uint32_t>((dn / q) * m1);
        kn[1] = 0;
        wn[0] = q / m1;
        wn[127] = dn / m1;
        fn[0] = 1.0;
        fn[127] = std::exp(-0.5 * dn * dn);
        for (int i = 126; i >= 1; --i)
        {
            dn = std::sqrt(-2.0 * std::log(vn / dn + std::exp(-0.5 * dn * dn)));
            kn[i + 1] = static_cast<uint32_t>((dn / tn) * m1);
            tn = dn;
            fn[i] = std::exp(-0.5 * dn * dn);
            wn[i] = dn / m1;
        }
    }
};

const ZigguratTables& Tables()
{
    static const ZigguratTables tables;
    return tables;
}

const double TAIL_START = 3.442619855899;

uint32_t Magnitude(int32_t v)
{
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}
} // namespace

ArenaNoise::ArenaNoise(uint32_t seed) : mEngine(seed)
{
    Tables();
}

void ArenaNoise::Reseed(uint32_t seed)
{
    mEngine.seed(seed);
}

double ArenaNoise::Uniform()
{
    return (static_cast<double>(mEngine()) + 0.5) / 4294967296.0;
}

int ArenaNoise::UniformInt(int lo, int hi)
{
    if (hi <= lo)
        return lo;
    const double span = static_cast<double>(hi) - lo + 1.0;
    int v = lo + static_cast<int>(Uniform() * span);
    return v > hi ? hi : v;
}

double ArenaNoise::Gaussian()
{
    const ZigguratTables& t = Tables();
    const int32_t draw = static_cast<int32_t>(mEngine());
    const int layer = draw & 127;
    if (Magnitude(draw) < t.kn[layer])
        return draw * t.wn[layer];
    return GaussianSlowPath(draw, layer);
}

double ArenaNoise::GaussianSlowPath(int32_t draw, int layer)
{
    const ZigguratTables& t = Tables();
    for (;;)
    {
        const double x = draw * t.wn[layer];
        if (layer == 0)
        {
            // The tail beyond TAIL_START, by Marsaglia's exponential method.
            double tx, ty;
            do
            {
                tx = -std::log(Uniform()) / TAIL_START;
                ty = -std::log(Uniform());
            } while (ty + ty < tx * tx);
            return draw > 0 ? TAIL_START + tx : -TAIL_START - tx;
        }
        // Between the rectangle and the density: accept under the curve.
        if (t.fn[layer] + Uniform() * (t.fn[layer - 1] - t.fn[layer]) < std::exp(-0.5 * x * x))
            return x;
        draw = static_cast<int32_t>(mEngine());
        layer = draw & 127;
        if (Magnitude(draw) < t.kn[layer])
            return draw * t.wn[layer];
    }
}
