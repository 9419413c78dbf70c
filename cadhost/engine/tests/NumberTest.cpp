/*
 * Checks that reading a real through EntityTags gives exactly the double std::from_chars gives,
 * over fixed edge forms and twenty thousand generated decimals. It also checks that spaces and a
 * leading plus are accepted and that malformed text throws.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "EntityTags.h"

using namespace cad;

namespace {

// Wraps the text as the only tag, under group code 10, so real(0) parses it.
double readReal(const std::string& text) {
    const std::vector<OwnTag> tags{{10, text, false}};
    return EntityTags(&tags).real(0);
}

double reference(const std::string& text) {
    double v = 0.0;
    // The result code is ignored; if nothing parses, v keeps 0.0.
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

}  // namespace

// Values are read through a short path for plain decimals; it must give the
// same double as the full parser, bit for bit, on every form it takes or
// leaves.
TEST(Numbers, EveryDecimalReadsAsTheFullParserReadsIt) {
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "-0.0",
                                      "5.",
                                      ".5",
                                      "0.1",
                                      "0.3",
                                      "-2.675",
                                      "123456789012345",
                                      "1234567890123456",
                                      "0.000000000000001",
                                      "9007199254740993",
                                      "1e3",
                                      "-1.5E-7",
                                      "4503599627370497.5",
                                      "999999999999999.9"};
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // A 53-bit integer scaled by 2 to a power from -20 down to -49, alternating in sign. For
        // example, i = 3 gives a negative value times 2^-23, printed with 3 decimals.
        const double value =
            std::ldexp(static_cast<double>(random() >> 11), -20 - i % 30) * (i % 2 ? -1.0 : 1.0);
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", i % 16, value);
        texts.emplace_back(text);
    }
    for (const std::string& t : texts) {
        const double got = readReal(t), want = reference(t);
        // memcmp compares bytes, so -0 against +0 or a differing last bit fails where == would
        // pass for the zeros.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << t << ": " << got << " != " << want;
    }
    // std::from_chars rejects leading spaces and a plus sign, so these forms are checked against
    // literals.
    EXPECT_DOUBLE_EQ(readReal("  2.5  "), 2.5);
    EXPECT_DOUBLE_EQ(readReal("+2.5"), 2.5);
    EXPECT_THROW((void)readReal("1.2.3"), NoExtents);
    EXPECT_THROW((void)readReal("-"), NoExtents);
}
