// The words and figures of the messages: a count with its noun, sizes in MiB.
#include <gtest/gtest.h>

#include "runtime/figure_text.h"

namespace {

// Tables of exact texts, with the largest 64-bit value among the inputs, pin how a count picks its
// noun and how bytes become whole MiB.
TEST(FigureTextTest, CountsTakeTheirNounsPlural) {
    struct Case {
        std::uint64_t count;
        std::string text;
    };
    const Case cases[] = {{0, "0 frontiers"}, {1, "1 frontier"}, {2, "2 frontiers"},
                          {18446744073709551615u, "18446744073709551615 frontiers"}};
    for (const Case& c : cases) {
        EXPECT_EQ(countOf(c.count, "frontier"), c.text);
    }
    // With two phrases given, the count picks one whole, so the verb can change along with the
    // noun.
    EXPECT_EQ(countOf(1, "prime, which exceeds", "primes, whose product exceeds"),
              "1 prime, which exceeds");
    EXPECT_EQ(countOf(3, "prime, which exceeds", "primes, whose product exceeds"),
              "3 primes, whose product exceeds");
}

TEST(FigureTextTest, SizesAreMebibytesRoundedUp) {
    struct Case {
        std::uint64_t bytes;
        std::string text;
    };
    // One byte past 2^20 already makes 2 MiB. For 2^64 - 1 the result is 2^44; adding 2^20 - 1 in
    // 64 bits before dividing would wrap and give 0.
    const Case cases[] = {{0, "0 MiB"},
                          {1, "1 MiB"},
                          {1u << 20, "1 MiB"},
                          {(1u << 20) + 1, "2 MiB"},
                          {18446744073709551615u, "17592186044416 MiB"}};
    for (const Case& c : cases) {
        EXPECT_EQ(mebibytesText(c.bytes), c.text) << c.bytes;
    }
}

}  // namespace
