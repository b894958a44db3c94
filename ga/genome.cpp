/*
 * Holds a genome as one byte per gene and turns it into numbers, into a line of text and back. The
 * constructors leave mDna owning an array of mLength bytes, which the accessors, decoders and
 * writer rely on without testing the pointer. The two decoders share one range test and read the
 * first gene of a field as its least significant bit. The line that WriteToFile produces is the
 * form ReadFromFile takes apart, so the two must change together.
 */
#include "ga/genome.h"

#include <cmath>
#include <cstring>
#include <string>

#include <wx/log.h>
#include <wx/textfile.h>

#include "ga/parsedecimal.h"
#include "utils/filewriter.h"
#include "utils/randomtools.h"
#include "utils/statusline.h"
#include "utils/textappend.h"

namespace
{
// 2^-length is a normal double up to here, so doubling it stays exact.
const unsigned short MAX_DOUBLED_FIELD = 1000;
}

Genome::Genome(unsigned short length, short populationNum, short individualNum)
    : mDna(new unsigned char[length]), mLength(length), mPopulationNum(populationNum),
      mIndividualNum(individualNum)
{
    for (unsigned short i = 0; i < mLength; ++i)
        mDna[i] = RandomTools::Flip(0.5f) ? 1 : 0;
}

Genome::Genome(unsigned short length, unsigned char* dna, short populationNum, short individualNum)
    : mDna(dna), mLength(length), mPopulationNum(populationNum), mIndividualNum(individualNum)
{
    if (!mDna)
    {
        mDna.reset(new unsigned char[length]);
        std::memset(mDna.get(), 0, length);
    }
}

Genome::Genome(const Genome* genome, short populationNum, short individualNum)
    : mLength(genome ? genome->mLength : 0), mPopulationNum(populationNum), mIndividualNum(individualNum)
{
    // Allocated here rather than in the initializer list because mDna is declared before mLength
    // and would be initialized while mLength is still unset. A missing source gives length 0, and
    // the test below then keeps it from being dereferenced.
    mDna.reset(new unsigned char[mLength]);
    if (mLength > 0)
        std::memcpy(mDna.get(), genome->mDna.get(), mLength);
}

unsigned char Genome::GetValue(unsigned short position) const
{
    return position < mLength ? mDna[position] : 0;
}

void Genome::SetValue(unsigned short position, unsigned char value)
{
    if (position < mLength)
        mDna[position] = value;
}

unsigned short Genome::GetLength() const
{
    return mLength;
}

unsigned char* Genome::GetDna()
{
    return mDna.get();
}

const unsigned char* Genome::GetDna() const
{
    return mDna.get();
}

short Genome::GetPopulationNum() const
{
    return mPopulationNum;
}

short Genome::GetIndividualNum() const
{
    return mIndividualNum;
}

bool Genome::InRange(unsigned short start, unsigned short length) const
{
    // Summed in full width: a 16-bit sum could wrap and pass the test.
    return (unsigned long)start + (unsigned long)length <= (unsigned long)mLength;
}

signed char Genome::DecodeInt(unsigned& value, unsigned short start, unsigned short length) const
{
    if (!InRange(start, length))
        return 1;
    unsigned result = 0;
    // The shift below is defined only for i under 32, so later genes are skipped, though InRange
    // has already required them to exist. Genes 1, 0, 1 give 1 + 4 = 5.
    const unsigned short used = length < 32 ? length : 32;
    for (unsigned short i = 0; i < used; ++i)
        if (mDna[start + i] != 0)
            result |= 1u << i;
    value = result;
    return 0;
}

signed char Genome::DecodeFloat(float& value, unsigned short start, unsigned short length) const
{
    if (!InRange(start, length))
        return 1;
    // Each term 2^(i - length) is exact in double, and so is the sum for
    // fields up to 53 bits: the only rounding is the final one to float,
    // which matches (float)sum / 2^length for the short fields.
    double result = 0.0;
    if (length <= MAX_DOUBLED_FIELD)
    {
        // The terms made by doubling, exact too: an ldexp per gene cost
        // more than the rest of building a network.
        double term = std::ldexp(1.0, -(int)length);
        // For genes 1, 0, 1 the term runs 0.125, 0.25, 0.5 and the result is 0.625, which is 5 /
        // 8.
        for (unsigned short i = 0; i < length; ++i, term *= 2.0)
            if (mDna[start + i] != 0)
                result += term;
    }
    else
    {
        // For a very long field 2^-length underflows to 0 and doubling would keep it 0, so each
        // power is computed on its own.
        for (unsigned short i = 0; i < length; ++i)
            if (mDna[start + i] != 0)
                result += std::ldexp(1.0, (int)i - (int)length);
    }
    value = (float)result;
    return 0;
}

signed char Genome::WriteToFile(FileWriter* file) const
{
    if (!file || !file->Ok())
        return 1;
    std::string line;
    // Room for up to 5 digits of length with a blank and a line feed, and for up to 3 digits and a
    // blank per gene.
    line.reserve(8 + 4 * (size_t)mLength);
    AppendInteger(line, mLength);
    line += ' ';
    for (unsigned short i = 0; i < mLength; ++i)
    {
        // The genes are 0 and 1: one digit each, without a conversion.
        if (mDna[i] < 10)
            line += (char)('0' + mDna[i]);
        else
            AppendInteger(line, mDna[i]);
        line += ' ';
    }
    line += '\n';
    return file->Write(line) ? 0 : 1;
}

Genome* Genome::ReadFromFile(wxTextFile* file, unsigned short curGenomeLength)
{
    const size_t index = file ? file->GetCurrentLine() : 0;
    if (!file || index >= file->GetLineCount())
    {
        StatusLine("Genome - Couldn't read genome, no genome length available.");
        return nullptr;
    }
    file->GoToLine(index + 1);
    const wxString& line = file->GetLine(index);

    const size_t blank = line.find(' ');
    unsigned long length = 0;
    if (!ParseUnsignedDecimal(line.substr(0, blank), (unsigned long)-1, length))
    {
        StatusLine("Genome - Couldn't read genome, no genome length available.");
        return nullptr;
    }
    // Compared in full width, before any narrowing: a stored 65544 cut to 16 bits would pass for
    // 8.
    if (length != curGenomeLength)
    {
        StatusLine(wxString::Format("Genome - Genome length doesn't match current settings! "
                                    "(Current settings: %d, saved population: %lu.)",
                                    (int)curGenomeLength, length));
        return nullptr;
    }

    // Owned here so that the early return in the loop frees the array; release() later hands it to
    // the new genome.
    std::unique_ptr<unsigned char[]> dna(new unsigned char[curGenomeLength]);
    size_t pos = blank == wxString::npos ? line.length() : blank + 1;
    for (unsigned short i = 0; i < curGenomeLength; ++i)
    {
        // For the line "3 1 0 1 " the tokens start at 2, 4 and 6 and pos ends at 8, the line
        // length. Two blanks in a row yield an empty token, and text after the last gene is
        // ignored.
        const size_t next = pos < line.length() ? line.find(' ', pos) : wxString::npos;
        const wxString token = pos < line.length() ? line.substr(pos, next == wxString::npos ? wxString::npos : next - pos)
                                                   : wxString();
        unsigned long bit = 0;
        if (!ParseUnsignedDecimal(token, 255, bit))
        {
            StatusLine("Genome - Couldn't read genome, not enough bit values available.");
            return nullptr;
        }
        dna[i] = (unsigned char)bit;
        pos = next == wxString::npos ? line.length() : next + 1;
    }
    return new Genome(curGenomeLength, dna.release(), -1, -1);
}
