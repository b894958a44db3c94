// Numbers appended to log and status lines must read exactly as printf
// wrote them: the run files and the console output keep their bytes.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "utils/randomtools.h"
#include "utils/textappend.h"

namespace
{

std::string Printf(const char* format, double value, int digits)
{
    char text[512];
    std::snprintf(text, sizeof text, format, digits, value);
    return text;
}

TEST(TextAppend, DecimalsReadAsPrintfWritesThem)
{
    const double cases[] = {0.0, -0.0, 0.0005, 0.0015, 0.0025, -0.0004, 0.611, 1.0 / 3.0, 2.0 / 3.0, 0.9995,
                            -12.3456, 65535.0, 1e300, -1e-300, std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), std::nan(""), -std::nan("")};
    for (int digits : {0, 2, 3, 6})
        for (double value : cases)
        {
            std::string text = "x ";
            AppendDecimals(text, value, digits);
            EXPECT_EQ("x " + Printf("%.*f", value, digits), text) << value << " with " << digits << " digits";
        }
    // Fitness values as runs produce them: floats between 0 and 1.
    RandomTools::Init(3);
    for (int i = 0; i < 20000; ++i)
    {
        const double value = (double)RandomTools::RandUnityFloat();
        std::string text;
        AppendDecimals(text, value, 3);
        ASSERT_EQ(Printf("%.*f", value, 3), text) << value;
    }
    // More digits than any double needs: still printf's text.
    std::string wide;
    AppendDecimals(wide, 1e300, 60);
    EXPECT_EQ(Printf("%.*f", 1e300, 60), wide);
}

TEST(TextAppend, IntegersReadAsPrintfWritesThem)
{
    std::string text;
    for (long long value : {0LL, 7LL, -7LL, 65535LL, std::numeric_limits<long long>::min()})
    {
        AppendInteger(text, value);
        text += ' ';
    }
    AppendUnsigned(text, std::numeric_limits<unsigned long long>::max());
    char expected[128];
    std::snprintf(expected, sizeof expected, "0 7 -7 65535 %lld %llu", std::numeric_limits<long long>::min(),
                  std::numeric_limits<unsigned long long>::max());
    EXPECT_EQ(expected, text);
}

} // namespace
