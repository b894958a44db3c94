/*
 * Checks how a genome decodes its bytes into integers and fractions, how it is constructed and
 * copied, and how it is written to and read from a text line. The decode tests build a genome from
 * a string of bits and compare both the return code and the output value, which a refused call
 * must leave alone. The file tests share a fixture with a temporary directory, a text file and a
 * capture of status messages, since a failed read is told apart by its message. Tests with random
 * bits seed the generator first, so each run sees the same genome.
 */
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/textfile.h>

#include "ga/genome.h"
#include "genomehelpers.h"
#include "support/capturestatus.h"
#include "support/tempdir.h"
#include "utils/randomtools.h"
#include "utils/filewriter.h"

namespace
{
// Preset for the output value; finding it again after a refused call proves that nothing was
// written.
const unsigned UNTOUCHED = 0xDEADBEEF;

// One row of the integer table: the bits, the field to decode, and the expected return code (0
// decoded, 1 refused) and output value.
struct DecodeIntCase
{
    const char* name;
    std::string bits;
    unsigned short start;
    unsigned short length;
    signed char code;
    unsigned value;
};

class DecodeIntTest : public ::testing::TestWithParam<DecodeIntCase>
{
};

TEST_P(DecodeIntTest, DecodesLeastSignificantFirstWithinRange)
{
    const DecodeIntCase& c = GetParam();
    std::unique_ptr<Genome> genome(GenomeFromBits(c.bits));
    unsigned value = UNTOUCHED;
    EXPECT_EQ(c.code, genome->DecodeInt(value, c.start, c.length));
    EXPECT_EQ(c.value, value);
}

// The first bit of a field weighs 1, the next 2, then 4. Field 4..7 of "00001101" holds 1101,
// which is 1 + 2 + 8 = 11. An empty field inside the genome decodes to 0, but one that starts
// beyond the end is refused even though it needs no bits.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeIntTest,
    ::testing::Values(DecodeIntCase{"EightBitsSet", "11111111", 0, 8, 0, 255},
                      DecodeIntCase{"ZeroBits", "1111", 2, 0, 0, 0},
                      DecodeIntCase{"OneZeroOne", "101", 0, 3, 0, 5},
                      DecodeIntCase{"EndsExactlyAtEnd", "00001101", 4, 4, 0, 11},
                      DecodeIntCase{"OneBeyondEnd", "00001101", 5, 4, 1, UNTOUCHED},
                      DecodeIntCase{"StartBeyondEnd", "0101", 9, 0, 1, UNTOUCHED},
                      // 65535 + 2 wraps to 1 in 16 bits; the range is still beyond.
                      DecodeIntCase{"SixteenBitWrap", "0101", 65535, 2, 1, UNTOUCHED},
                      // Bits from 32 on add multiples of 2^32 to a 32-bit value.
                      DecodeIntCase{"FortyBitsKeepLow32", "1" + std::string(34, '0') + "11111", 0, 40, 0, 1},
                      DecodeIntCase{"FortyBitsAllSet", std::string(40, '1'), 0, 40, 0, 0xFFFFFFFFu}),
    [](const ::testing::TestParamInfo<DecodeIntCase>& info) { return std::string(info.param.name); });

TEST(GenomeDecode, AnyNonZeroByteCountsAsOne)
{
    // The bytes 2, 0, 255 count as 1, 0, 1: as an integer 1 + 4 = 5, as a fraction 5 / 8 = 0.625.
    unsigned char* dna = new unsigned char[3]{2, 0, 255};
    Genome genome(3, dna, 0, 0);
    unsigned value = 0;
    ASSERT_EQ(0, genome.DecodeInt(value, 0, 3));
    EXPECT_EQ(5u, value);
    float f = 0;
    ASSERT_EQ(0, genome.DecodeFloat(f, 0, 3));
    EXPECT_FLOAT_EQ(0.625f, f);
}

struct DecodeFloatCase
{
    const char* name;
    std::string bits;
    unsigned short start;
    unsigned short length;
    signed char code;
    float value;
};

class DecodeFloatTest : public ::testing::TestWithParam<DecodeFloatCase>
{
};

TEST_P(DecodeFloatTest, DividesTheSumByTwoToTheLength)
{
    const DecodeFloatCase& c = GetParam();
    std::unique_ptr<Genome> genome(GenomeFromBits(c.bits));
    // A decoded fraction is never negative, so -7 can only remain if the call left the output
    // alone.
    float value = -7.0f;
    EXPECT_EQ(c.code, genome->DecodeFloat(value, c.start, c.length));
    // The comparison is exact because each expected value in the table can be held by a float
    // without rounding.
    EXPECT_EQ(c.value, value);
}

// The integer sum is divided by two to the field length, so the last bit is worth one half and the
// one before it a quarter. "101" gives (1 + 4) / 8 = 0.625, and a field with just its last two
// bits set gives 0.75 at any length.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeFloatTest,
    ::testing::Values(DecodeFloatCase{"OneZeroOne", "101", 0, 3, 0, 0.625f},
                      DecodeFloatCase{"AllZero", "0000", 0, 4, 0, 0.0f},
                      DecodeFloatCase{"ZeroBits", "11", 1, 0, 0, 0.0f},
                      DecodeFloatCase{"EndsExactlyAtEnd", "0011", 2, 2, 0, 0.75f},
                      DecodeFloatCase{"OneBeyondEnd", "0011", 2, 3, 1, -7.0f},
                      DecodeFloatCase{"SixteenBitWrap", "0011", 65535, 3, 1, -7.0f},
                      // 31 bits: (float)(2^31 - 1) is 2^31, so the float is 1.
                      DecodeFloatCase{"ThirtyOneBitsAllSet", std::string(31, '1'), 0, 31, 0,
                                      (float)2147483647u / 2147483648.0f},
                      DecodeFloatCase{"TwentyFourBitsExact", std::string(23, '0') + "1", 0, 24, 0, 0.5f},
                      // Longer fields keep meaning the same fraction.
                      DecodeFloatCase{"ThirtyTwoBitsTopSet", std::string(31, '0') + "1", 0, 32, 0, 0.5f},
                      DecodeFloatCase{"FortyBitsLowPattern", "101" + std::string(37, '0'), 0, 40, 0,
                                      (float)std::ldexp(5.0, -40)},
                      DecodeFloatCase{"FortyBitsTopTwoSet", std::string(38, '0') + "11", 0, 40, 0, 0.75f}),
    [](const ::testing::TestParamInfo<DecodeFloatCase>& info) { return std::string(info.param.name); });

TEST(GenomeDecode, LongestGenomeDecodesAsFloatWithoutOverflow)
{
    // 65535 is the largest length an unsigned short can hold. The last bit has to come out as one
    // half although 2^65535 itself is far beyond the range of a double.
    std::string bits(65535, '0');
    bits[65534] = '1';
    bits[0] = '1';  // 2^-65535: far below float, contributes nothing
    std::unique_ptr<Genome> genome(GenomeFromBits(bits));
    float value = 0;
    ASSERT_EQ(0, genome->DecodeFloat(value, 0, 65535));
    EXPECT_EQ(0.5f, value);
}

TEST(GenomeConstruction, RandomBitsAreZeroOrOneAboutHalfEach)
{
    // The fixed seed makes the count of ones the same on each run, so the tolerance below cannot
    // fail by chance now and then.
    RandomTools::Init(1234);
    const unsigned short length = 20000;
    Genome genome(length, 3, 7);
    unsigned ones = 0;
    for (unsigned short i = 0; i < length; ++i)
    {
        ASSERT_LE(genome.GetValue(i), 1) << "position " << i;
        ones += genome.GetValue(i);
    }
    // Standard deviation of the count is sqrt(20000 / 4) ~ 71; allow 5 of them.
    EXPECT_NEAR(10000.0, (double)ones, 355.0);
    EXPECT_EQ(3, genome.GetPopulationNum());
    EXPECT_EQ(7, genome.GetIndividualNum());
}

TEST(GenomeConstruction, RandomBitsFollowFlipInPositionOrder)
{
    // The expected bits are drawn straight from Flip, then the same seed is set again before the
    // genome draws its own. An extra draw, a different probability or another order of positions
    // would make the two strings differ.
    RandomTools::Init(99);
    std::string expected;
    for (int i = 0; i < 64; ++i)
        expected += RandomTools::Flip(0.5f) ? '1' : '0';
    RandomTools::Init(99);
    Genome genome(64, 0, 0);
    EXPECT_EQ(expected, BitsOf(genome));
}

TEST(GenomeConstruction, CopyHasSameBitsNewLineageAndOwnStorage)
{
    std::unique_ptr<Genome> original(GenomeFromBits("1100101", 1, 2));
    // The copy takes its population and individual number from the arguments, 8 and 9, and not the
    // 1 and 2 of the original.
    Genome copy(original.get(), 8, 9);
    EXPECT_EQ(BitsOf(*original), BitsOf(copy));
    EXPECT_EQ(8, copy.GetPopulationNum());
    EXPECT_EQ(9, copy.GetIndividualNum());
    // If the two shared their storage, clearing this bit would show up in the original as well.
    copy.SetValue(0, 0);
    EXPECT_EQ(1, original->GetValue(0));
}

TEST(GenomeAccess, PositionsBeyondTheLengthReadZeroAndAreNotWritten)
{
    std::unique_ptr<Genome> genome(GenomeFromBits("111"));
    // Position 3 is the first one past the end and 65535 the largest an unsigned short can name.
    // Both writes store a 1, so reading 0 back shows that they were dropped.
    genome->SetValue(3, 1);
    genome->SetValue(65535, 1);
    EXPECT_EQ(0, genome->GetValue(3));
    EXPECT_EQ(0, genome->GetValue(65535));
    EXPECT_EQ("111", BitsOf(*genome));
}

// The text file is declared after the directory and so is destroyed before it.
class GenomeFileTest : public ::testing::Test
{
protected:
    // Writes `text` into a file and opens it as a text file.
    wxTextFile& Lines(const std::string& text)
    {
        const wxString path = mDir.File("genome.txt");
        // EXPECT is used since the ASSERT macros return without a value, which a method returning
        // a reference does not allow. The reference is to a member and stays valid for the whole
        // test.
        EXPECT_TRUE(TempDir::Write(path, text));
        EXPECT_TRUE(mText.Open(path));
        return mText;
    }

    TempDir mDir;
    wxTextFile mText;
    CaptureStatus mStatus;
};

TEST_F(GenomeFileTest, WritesTheGenomeLineByteForByte)
{
    const wxString path = mDir.File("line.txt");
    {
        // The inner block ends the life of the file object before its contents are read back.
        std::unique_ptr<Genome> genome(GenomeFromBits("1001"));
        AppendingFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_EQ(0, genome->WriteToFile(&file));
    }
    // The line holds the length and then the values, with a blank after each of them, the last one
    // included.
    EXPECT_EQ("4 1 0 0 1 \n", TempDir::Read(path));
}

TEST_F(GenomeFileTest, WriteFailureIsReported)
{
    std::unique_ptr<Genome> genome(GenomeFromBits("1001"));
    AppendingFile full;
    // On Linux this device can be opened but refuses each write as if the disk were full, which
    // reaches the failure path without filling a disk.
    ASSERT_TRUE(full.Open("/dev/full"));
    EXPECT_EQ(1, genome->WriteToFile(&full));
    EXPECT_EQ(1, genome->WriteToFile(nullptr));
}

TEST_F(GenomeFileTest, RoundTripKeepsBitsAndGivesFileLineage)
{
    RandomTools::Init(5);
    Genome original(300, 4, 5);
    const wxString path = mDir.File("roundtrip.txt");
    {
        AppendingFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_EQ(0, original.WriteToFile(&file));
        // The second write appends a second line, so the loop below can check that each read takes
        // one line and leaves the file at the next.
        ASSERT_EQ(0, original.WriteToFile(&file));
    }
    wxTextFile text;
    ASSERT_TRUE(text.Open(path));
    for (int copy = 0; copy < 2; ++copy)
    {
        std::unique_ptr<Genome> read(Genome::ReadFromFile(&text, 300));
        ASSERT_TRUE(read) << mStatus.Dump();
        EXPECT_EQ(BitsOf(original), BitsOf(*read));
        // The line stores just length and bits, so the 4 and 5 of the original are lost and -1
        // stands for an unknown origin.
        EXPECT_EQ(-1, read->GetPopulationNum());
        EXPECT_EQ(-1, read->GetIndividualNum());
    }
    // Both lines consumed: nothing left to read.
    EXPECT_EQ(nullptr, Genome::ReadFromFile(&text, 300));
    EXPECT_TRUE(mStatus.Has("Genome - Couldn't read genome, no genome length available."));
}

// The length is the one the reader is told to expect, which may differ from the one in the line;
// the message must match exactly.
struct BadLineCase
{
    const char* name;
    std::string line;
    unsigned short length;
    const char* message;
};

class GenomeBadLineTest : public GenomeFileTest, public ::testing::WithParamInterface<BadLineCase>
{
};

TEST_P(GenomeBadLineTest, RefusedWithItsMessage)
{
    const BadLineCase& c = GetParam();
    // The good second line serves to show where the file stands after the failure.
    wxTextFile& text = Lines(c.line + "\n4 1 1 1 1 \n");
    EXPECT_EQ(nullptr, Genome::ReadFromFile(&text, c.length));
    // Comparing the whole list also proves that a bad line gives one message and not several.
    EXPECT_EQ(std::vector<wxString>{c.message}, mStatus.Lines());
    // A failed read still moves on to the next line.
    std::unique_ptr<Genome> next(Genome::ReadFromFile(&text, 4));
    ASSERT_TRUE(next);
    EXPECT_EQ("1111", BitsOf(*next));
}

const char* const NO_LENGTH = "Genome - Couldn't read genome, no genome length available.";
const char* const NOT_ENOUGH = "Genome - Couldn't read genome, not enough bit values available.";

// The length is judged before the values: text that is no plain number counts as no length, a
// number other than the expected one is a mismatch, and only then do missing or unusable values
// matter. A blank too many leaves an empty field, so a leading one spoils the length and a double
// one spoils a value. The huge length must appear in full in the message; cut to 16 bits it would
// read 57599.
INSTANTIATE_TEST_SUITE_P(
    Table, GenomeBadLineTest,
    ::testing::Values(
        BadLineCase{"EmptyLine", "", 4, NO_LENGTH}, BadLineCase{"LengthNotANumber", "four 1 0 0 1 ", 4, NO_LENGTH},
        BadLineCase{"NegativeLength", "-4 1 0 0 1 ", 4, NO_LENGTH},
        BadLineCase{"LeadingBlank", " 4 1 0 0 1 ", 4, NO_LENGTH},
        BadLineCase{"LengthTooLong", "5 1 0 0 1 1 ", 4,
                    "Genome - Genome length doesn't match current settings! (Current settings: 4, saved population: 5.)"},
        BadLineCase{"LengthTooShort", "3 1 0 0 ", 4,
                    "Genome - Genome length doesn't match current settings! (Current settings: 4, saved population: 3.)"},
        BadLineCase{"HugeLength", "99999999 1 ", 4,
                    "Genome - Genome length doesn't match current settings! (Current settings: 4, saved "
                    "population: 99999999.)"},
        BadLineCase{"OneValueTooFew", "4 1 0 0 ", 4, NOT_ENOUGH},
        BadLineCase{"OneValueTooFewNoBlank", "4 1 0 0", 4, NOT_ENOUGH},
        BadLineCase{"LengthOnly", "4", 4, NOT_ENOUGH}, BadLineCase{"DoubleBlank", "4 1  0 0 1 ", 4, NOT_ENOUGH},
        BadLineCase{"ValueNotANumber", "4 1 0 x 1 ", 4, NOT_ENOUGH},
        BadLineCase{"ValueBeyondAByte", "4 1 0 256 1 ", 4, NOT_ENOUGH}),
    [](const ::testing::TestParamInfo<BadLineCase>& info) { return std::string(info.param.name); });

// One row of lines that must be read with an expected length of 4.
struct GoodLineCase
{
    const char* name;
    std::string line;
    std::string bytes;  // expected stored values, one char per byte ('0' + value)
};

class GenomeGoodLineTest : public GenomeFileTest, public ::testing::WithParamInterface<GoodLineCase>
{
};

TEST_P(GenomeGoodLineTest, Accepted)
{
    const GoodLineCase& c = GetParam();
    wxTextFile& text = Lines(c.line + "\n");
    std::unique_ptr<Genome> genome(Genome::ReadFromFile(&text, 4));
    ASSERT_TRUE(genome) << mStatus.Dump();
    std::string bytes;
    // The stored bytes are compared and not just whether they are zero, so a 2 or a 9 stays
    // visible in the string.
    for (unsigned short i = 0; i < genome->GetLength(); ++i)
        bytes += (char)('0' + genome->GetValue(i));
    EXPECT_EQ(c.bytes, bytes);
    // A successful read reports nothing, even when it ignores the rest of the line.
    EXPECT_TRUE(mStatus.Lines().empty());
}

// Four usable values are enough; what follows them, be it another value, plain text or a carriage
// return, is not looked at. Values other than 0 and 1 are kept as read, so "1 2 0 9" is stored as
// 1, 2, 0, 9, although decoding would treat each nonzero one as a 1.
INSTANTIATE_TEST_SUITE_P(Table, GenomeGoodLineTest,
                         ::testing::Values(GoodLineCase{"AsWritten", "4 1 0 0 1 ", "1001"},
                                           GoodLineCase{"ExtraValueIgnored", "4 1 0 0 1 1 ", "1001"},
                                           GoodLineCase{"ExtraTextIgnored", "4 0 1 1 0 rubbish", "0110"},
                                           GoodLineCase{"NoTrailingBlank", "4 1 0 0 1", "1001"},
                                           GoodLineCase{"WindowsLineEnd", "4 1 1 0 1 \r", "1101"},
                                           GoodLineCase{"ValueStoredAsRead", "4 1 2 0 9 ", "1209"}),
                         [](const ::testing::TestParamInfo<GoodLineCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(GenomeFileTest, ReadsTheCurrentLine)
{
    wxTextFile& text = Lines("2 0 0 \n2 1 1 \n2 0 1 \n");
    // Line numbers count from 0, so this is the third line. Reading starts there and not at the
    // top, then moves on to 3, one past the last line.
    text.GoToLine(2);
    std::unique_ptr<Genome> genome(Genome::ReadFromFile(&text, 2));
    ASSERT_TRUE(genome);
    EXPECT_EQ("01", BitsOf(*genome));
    EXPECT_EQ(3u, text.GetCurrentLine());
}

}  // namespace
