// Motorola Fast Floating Point words of the older Qvl2 files.
#include <gtest/gtest.h>

#include <cmath>

#include "base/ffp.h"
#include "tests/common/qvl2_bytes.h"

namespace {

TEST(Ffp, WordsAndTheirValues)
{
    // The top 24 bits are the fraction, 0x80 is the sign, and the low 7 bits are the exponent plus
    // 64. 0xA0000044 is 0.625 * 2^4 = 10.
    const struct {
        uint32_t word;
        double value;
    } cases[] = {
        {0x00000000u, 0.0},  {0x80000041u, 1.0}, {0xC0000041u, 1.5},  {0xC0000042u, 3.0},
        {0x800000C1u, -1.0}, {0x80000040u, 0.5}, {0xA0000044u, 10.0}, {0x80000080u, -std::ldexp(1.0, -65)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ffp_to_double(c.word), c.value) << std::hex << c.word;
}

TEST(Ffp, BackAndForthAgreesWithTheDefinition)
{
    for (double v : {1.0, -1.0, 0.1, 123.456, -0.003921569, 65535.0, 1e-9, 1e12}) {
        // The tolerance scales with the value because the 24-bit fraction limits relative
        // precision.
        EXPECT_NEAR(ffp_to_double(qvl2_ffp(v)), v, std::fabs(v) * 1e-6) << v;
        EXPECT_NEAR(ffp_to_double(ffp_from_double(v)), v, std::fabs(v) * 1e-6) << v;
    }
    EXPECT_EQ(ffp_from_double(0.0), 0u);
    // NaN has no word of its own and becomes zero.
    EXPECT_EQ(ffp_from_double(NAN), 0u);
}

}  // namespace
