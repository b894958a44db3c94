#ifndef MORAVEL_GA_GENOME_H
#define MORAVEL_GA_GENOME_H

#include <memory>

class FileWriter;
class wxTextFile;

// A bit string stored one bit per byte. Bytes are normally 0 or 1; a value
// read from a file is stored as read, and any non-zero byte counts as 1 when
// decoding. Lineage numbers record where the genome was created: (generation,
// slot) for random genomes, (parent generation, offspring index) for
// children, (-1, -1) for genomes read from files. They are not saved.
class Genome
{
public:
    // A random genome: each bit is RandomTools::Flip(0.5), in position order.
    Genome(unsigned short length, short populationNum, short individualNum);
    // Takes ownership of `dna`, an array of `length` bytes allocated with
    // new[]. A null `dna` gives an all-zero genome.
    Genome(unsigned short length, unsigned char* dna, short populationNum, short individualNum);
    // An exact copy of the bits of `genome` (none: an empty genome) with new
    // lineage numbers.
    Genome(const Genome* genome, short populationNum, short individualNum);
    Genome(const Genome&) = delete;
    Genome& operator=(const Genome&) = delete;

    // Positions at or beyond the length read as 0 and are not written.
    unsigned char GetValue(unsigned short position) const;
    void SetValue(unsigned short position, unsigned char value);
    unsigned short GetLength() const;
    unsigned char* GetDna();
    const unsigned char* GetDna() const;
    short GetPopulationNum() const;
    short GetIndividualNum() const;

    // value = sum of (bit at start + i != 0) * 2^i over i < length, as an
    // unsigned 32-bit number (bits at i >= 32 would add multiples of 2^32 and
    // so change nothing). Returns 1, leaving `value` unchanged, when the range
    // goes beyond the genome; 0 otherwise.
    signed char DecodeInt(unsigned& value, unsigned short start, unsigned short length) const;
    // value = sum of (bit at start + i != 0) * 2^(i - length), i.e. the same
    // sum divided by 2^length, rounded once to the nearest float. Lengths up
    // to 31 give exactly the float of the 32-bit sum divided by 2^length;
    // longer fields give the same fraction of all their bits (bits far below
    // float precision no longer matter). Returns 1, leaving `value` unchanged,
    // when the range goes beyond the genome; 0 otherwise.
    signed char DecodeFloat(float& value, unsigned short start, unsigned short length) const;

    // Writes the genome line: the length, a blank, each byte as "%d " and a
    // line feed. Returns 0, or 1 when there is no file or the write fails.
    signed char WriteToFile(FileWriter* file) const;

    // Reads one genome line. The line read is the file's current line
    // (wxTextFile::GetCurrentLine(), 0 right after opening); afterwards the
    // current line is the following one, whether the read succeeded or not,
    // so successive calls read successive lines. The stored length must equal
    // `curGenomeLength`; each bit value must be an unsigned decimal that fits
    // a byte. On failure writes one of the reader's status lines and returns
    // none. A read genome has lineage numbers (-1, -1).
    static Genome* ReadFromFile(wxTextFile* file, unsigned short curGenomeLength);

private:
    // True when [start, start + length) lies within the genome.
    bool InRange(unsigned short start, unsigned short length) const;

    std::unique_ptr<unsigned char[]> mDna;
    unsigned short mLength;
    short mPopulationNum;
    short mIndividualNum;
};

#endif
