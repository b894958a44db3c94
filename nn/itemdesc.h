#ifndef MORAVEL_NN_ITEMDESC_H
#define MORAVEL_NN_ITEMDESC_H

#include <cstdint>

// Descriptor of one neuron or one possible synapse of a topology, packed in
// 32 bits: type in bits 0-15 (a NeuronType or SynapseType), evolvability in
// bits 16-18 (an EvolvabilityType), class number in bits 19-31 (0 = no
// class). The zero descriptor reads as type 0, unconnected, no class.
class ItemDesc
{
public:
    static const unsigned TYPE_BITS = 16;
    static const unsigned EVOLV_BITS = 3;
    static const unsigned CLASS_BITS = 13;
    // The largest class number a descriptor holds; larger ones keep only
    // their low 13 bits.
    static const unsigned MAX_CLASS = (1u << CLASS_BITS) - 1;

    ItemDesc() : mBits(0) {}
    explicit ItemDesc(uint32_t bits) : mBits(bits) {}
    ItemDesc(unsigned type, unsigned evolv, unsigned itemClass)
        : mBits((type & 0xFFFFu) | ((evolv & 0x7u) << TYPE_BITS) |
                ((uint32_t)(itemClass & MAX_CLASS) << (TYPE_BITS + EVOLV_BITS)))
    {
    }

    unsigned GetType() const { return mBits & 0xFFFFu; }
    unsigned GetEvolvability() const { return (mBits >> TYPE_BITS) & 0x7u; }
    unsigned GetClass() const { return mBits >> (TYPE_BITS + EVOLV_BITS); }
    uint32_t GetBits() const { return mBits; }

    bool operator==(const ItemDesc& other) const { return mBits == other.mBits; }
    bool operator!=(const ItemDesc& other) const { return mBits != other.mBits; }

private:
    uint32_t mBits;
};

#endif
