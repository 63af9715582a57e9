// A count run's checkpoint as text: read back whole, and refused when cut short, changed,
// of another format or not a checkpoint at all.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include "count_checkpoint/count_checkpoint.h"

namespace {

// Two finished widths and a third half swept, so both parts of the text are exercised. The sizes
// must agree: three entries in swept and sweepingTerms of 2 make six residues. Read three at a
// time, the residues have their zeros at the second place, under the entry not swept.
CountCheckpoint sampleCheckpoint() {
    CountCheckpoint c;
    c.program = "kelvorant 9.9.9";
    c.run = 0x0123456789abcdefull;
    c.widths.push_back({1, 0xfeedull, {1, 1, 2}});
    c.widths.push_back({2, 0xbeefull, {1, 2, mpz_class("-123456789012345678901234567890")}});
    c.sweepingWidth = 3;
    c.sweepingPlan = 0xabcull;
    c.sweepingTerms = 2;
    c.sweeping.swept = {1, 0, 1};
    c.sweeping.residues = {11, 0, 13, 21, 0, 4611686018427387847ull};
    return c;
}

TEST(TilesCheckpointTest, TheTextReadsBackWholeAndRefusesWhatIsCutOrChanged) {
    const CountCheckpoint c = sampleCheckpoint();
    const std::string text = checkpointText(c);
    CountCheckpoint read;
    std::string problem;
    ASSERT_TRUE(parseCheckpoint(text, &read, &problem)) << problem << "\n" << text;
    EXPECT_EQ(read.program, c.program);
    EXPECT_EQ(read.run, c.run);
    ASSERT_EQ(read.widths.size(), 2u);
    EXPECT_EQ(read.widths[1].counts, c.widths[1].counts);
    EXPECT_EQ(read.widths[1].plan, c.widths[1].plan);
    EXPECT_EQ(read.sweepingWidth, 3);
    EXPECT_EQ(read.sweepingPlan, c.sweepingPlan);
    EXPECT_EQ(read.sweeping.swept, c.sweeping.swept);
    EXPECT_EQ(read.sweeping.residues, c.sweeping.residues);
    EXPECT_EQ(checkpointText(read), text);
    // Tries the prefixes of 0, 7, 14, ... characters. The bound is strict, so the whole text,
    // which would parse, is never among them.
    for (std::size_t cut = 0; cut < text.size(); cut += 7) {
        EXPECT_FALSE(parseCheckpoint(text.substr(0, cut), &read, &problem)) << cut;
    }
    struct Case {
        std::string text;
        std::string problem;
    };
    std::string changed = text;
    // Turns the count -1234... into -9234..., still a well-formed number of the same length, so
    // its shape alone can't give the change away. The text must hold the count in decimal for find
    // to succeed.
    changed[changed.find("123456789012")] = '9';
    // The third case swaps the first line alone and keeps the rest, so the format has to be
    // reported ahead of the damage this also does.
    const Case cases[] = {
        {text.substr(0, text.size() - 1), "cut short or damaged"},
        {changed, "cut short or damaged"},
        {"kelvorant-tiles checkpoint 2\n" + text.substr(text.find('\n') + 1), "another format"},
        {"1 1\n2 7\n", "not a checkpoint of kelvorant-tiles"},
        {"", "not a checkpoint of kelvorant-tiles"},
    };
    for (const Case& k : cases) {
        EXPECT_FALSE(parseCheckpoint(k.text, &read, &problem));
        EXPECT_NE(problem.find(k.problem), std::string::npos) << problem;
    }
}

}  // namespace
