// Reading ".gf" files: the header, the tokens, the layouts, the accounting, and the
// rejection of malformed files with nothing kept.
#include <gtest/gtest.h>

#include <sstream>

#include "support/program_state.h"
#include "system/reader.h"

namespace {

using Values = std::vector<TermValue>;

// Fixture that reads a system from text and copies rows out for comparison. No file name is passed
// to the reader, and its messages then call the file test.gf.
class ReaderTest : public ProgramStateTest {
  protected:
    bool read(const std::string& content) {
        return readSystemText(content);
    }

    // The entries of one row as (column, terms).
    std::vector<std::pair<std::int32_t, Values>> rowEntries(std::int32_t row) {
        std::vector<std::pair<std::int32_t, Values>> entries;
        // The links are followed in stored order and nothing is sorted here, so the result also
        // shows how the reader ordered the row.
        for (MatrixEntry* entry = rowByNumber(row)->firstEntry; entry != nullptr;
             entry = entry->next) {
            EXPECT_EQ(entry->row, row);
            entries.emplace_back(entry->column, model::valuesOf(entry->polynomial));
        }
        return entries;
    }
};

// Expected header of one text; kind is the raw first character, or 0 for an empty file.
struct HeaderCase {
    const char* content;
    char kind;
    std::int32_t factor;
    std::int32_t unknowns;
};

// The first character is the kind whatever it is, even a digit, a space or a newline: "12 5" gives
// kind '1', factor 2 and 5 unknowns. Fields that the text ends before are zero, and no record has
// to follow the header.
TEST_F(ReaderTest, HeaderFieldsFollowTheKindCharacter) {
    const HeaderCase cases[] = {
        {"t 4 12", 't', 4, 12},           {"t4 12", 't', 4, 12}, {"12 5", '1', 2, 5},
        {"\n4 12", '\n', 4, 12},          {"", 0, 0, 0},         {"t", 't', 0, 0},
        {"x -3\n\n  +7\r\n", 'x', -3, 7}, {" 4 12", ' ', 4, 12}, {"t 4", 't', 4, 0},
    };
    for (const HeaderCase& c : cases) {
        // The state is global, so each case starts again from SetUp.
        SetUp();
        ASSERT_TRUE(read(c.content)) << c.content << console.str();
        EXPECT_EQ(seriesKind, c.kind) << c.content;
        EXPECT_EQ(wExponentFactor, c.factor) << c.content;
        EXPECT_EQ(unknownCount, c.unknowns) << c.content;
    }
}

TEST_F(ReaderTest, EmptyFileBuildsOneRowAndTheSpareRecord) {
    ASSERT_TRUE(read(""));
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(rowList->firstEntry, nullptr);
    // One row at 8 and the spare record at 16; an empty file still gets both.
    EXPECT_EQ(usedMemory, 24);
}

// The two sizes stand on either side of the limit: 8000 is read silently, 8001 prints the notice.
TEST_F(ReaderTest, LargeSystemNoticeOnlyAboveEightThousandUnknowns) {
    ASSERT_TRUE(read("t 0 8000"));
    EXPECT_EQ(console.str(), "");
    SetUp();
    ASSERT_TRUE(read("t 0 8001"));
    EXPECT_EQ(
        console.str(),
        "\n\n********************** READING OF MATRIX IN PROGRESS!!! **********************\n\n");
    EXPECT_EQ(rowCount(), 8001);
}

// A polynomial token and its terms in the order they are stored, which can differ from the order
// written.
struct TokenCase {
    const char* token;
    Values terms;
};

TEST_F(ReaderTest, TokensGiveOneTermPerParenthesis) {
    const TokenCase cases[] = {
        {"(1,1)(2,-3)", {{1, 1.0}, {2, -3.0}}},
        {"(2,1)(0,4)", {{0, 4.0}, {2, 1.0}}},
        {"(3,0)", {{3, 0.0}}},
        {"(1,1)(1,2)", {{1, 2.0}, {1, 1.0}}},
        {"(2,2.5)", {{2, 2.0}}},
        {"(+3,-0)", {{3, 0.0}}},
        {"(,7)", {{0, 7.0}}},
        {"(a,b)", {{0, 0.0}}},
        {"x(1,5)y", {{1, 5.0}}},
        {"(1,5", {{1, 5.0}}},
        {"(1)(2,3)", {{1, 3.0}, {2, 3.0}}},
        {"((4,9", {{0, 9.0}, {4, 9.0}}},
        {"(-2147483648,2147483647)", {{-2147483648, 2147483647.0}}},
        {"(0007,-0012)", {{7, -12.0}}},
    };
    for (const TokenCase& c : cases) {
        SetUp();
        ASSERT_TRUE(read(std::string("t 0 1\n1 1 ") + c.token + "\n")) << c.token << console.str();
        auto entries = rowEntries(1);
        // An assertion rather than an expectation, since entries[0] is used next.
        ASSERT_EQ(entries.size(), 1u) << c.token;
        EXPECT_TRUE(model::sameTerms(entries[0].second, c.terms)) << c.token;
        EXPECT_EQ(console.str(), "") << c.token;
    }
}

TEST_F(ReaderTest, TokenWithoutParenthesisIsTheZeroPolynomialWithItsNotice) {
    ASSERT_TRUE(read("t 0 1\n1 1 0\n"));
    auto entries = rowEntries(1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].second.empty());
    EXPECT_EQ(console.str(), "The polinomial is 0\n");
    // The row, its record and the spare record; the zero polynomial is filed as an entry but holds
    // no Term.
    EXPECT_EQ(usedMemory, 8 + 16 + 16);
}

TEST_F(ReaderTest, LongTokensAreRead) {
    std::string token;
    Values expected;
    // The coefficients cycle through -3..3, so zeros occur among them, first at exponent 3, and
    // must be kept as terms.
    for (int exponent = 0; exponent < 5000; ++exponent) {
        token.append("(").append(std::to_string(exponent)).append(",");
        token.append(std::to_string(exponent % 7 - 3)).append(")");
        expected.push_back({exponent, static_cast<double>(exponent % 7 - 3)});
    }
    // Leading zeros do not count towards the 32-bit range: 300 of them before a 5 still read as 5.
    token.append("(1,").append(300, '0').append("5)");
    // The second term with exponent 1 belongs before the first one, hence directly after exponent
    // 0.
    expected.insert(expected.begin() + 1, {1, 5.0});
    ASSERT_TRUE(read("t 0 1\n1 1 " + token));
    EXPECT_TRUE(model::sameTerms(rowEntries(1)[0].second, expected));
}

// Any whitespace separates the fields, and none is needed between a column and its '('. The last
// layout also gives the records in another order, yet the rows and the memory figure must come out
// the same.
TEST_F(ReaderTest, LayoutsReadAlike) {
    const char* layouts[] = {
        "t 4 2\n1 1 (1,1)\n1 2 (2,1)(3,1)\n2 1 (1,1)\n",
        "t 4 2 1 1 (1,1) 1 2 (2,1)(3,1) 2 1 (1,1)",
        "t\n4\n2\n1\n1\n(1,1)\n1\n2\n(2,1)(3,1)\n2\n1\n(1,1)\n\n\n   \n",
        "t 4 2\r\n1 1 (1,1)\r\n1 2 (2,1)(3,1)\r\n2 1 (1,1)\r\n",
        "t\t4\t2\n2 1(1,1)\n1 2(2,1)(3,1)\n1 1(1,1)",
    };
    for (const char* layout : layouts) {
        SetUp();
        ASSERT_TRUE(read(layout)) << layout << console.str();
        EXPECT_EQ(seriesKind, 't');
        EXPECT_EQ(wExponentFactor, 4);
        auto first = rowEntries(1);
        ASSERT_EQ(first.size(), 2u) << layout;
        EXPECT_EQ(first[0].first, 1);
        EXPECT_EQ(first[1].first, 2);
        EXPECT_TRUE(model::sameTerms(first[1].second, {{2, 1.0}, {3, 1.0}}));
        ASSERT_EQ(rowEntries(2).size(), 1u) << layout;
        // 2 rows, 3 records and the spare one, 4 Terms.
        EXPECT_EQ(usedMemory, 2 * 8 + 4 * 16 + 4 * 24) << layout;
    }
}

TEST_F(ReaderTest, EntriesOfARowStandInColumnOrderWhateverTheRecordOrder) {
    // Row 3 receives columns 3, 1 and 2, with a record of row 1 in between; row 2 receives none
    // and stays empty.
    ASSERT_TRUE(read("n 0 3\n3 3 (0,3)\n3 1 (0,1)\n1 2 (0,9)\n3 2 (0,2)\n"));
    auto third = rowEntries(3);
    ASSERT_EQ(third.size(), 3u);
    EXPECT_EQ(third[0].first, 1);
    EXPECT_EQ(third[1].first, 2);
    EXPECT_EQ(third[2].first, 3);
    EXPECT_TRUE(rowEntries(2).empty());
}

// A malformed text and its message without the common prefix and the final newline; name only
// labels a failure.
struct RejectionCase {
    const char* name;
    std::string content;
    std::string message;
};

TEST_F(ReaderTest, MalformedFilesAreRejectedWithTheLineAndNothingKept) {
    const std::string prefix = "\nATTENTION!!! The file test.gf is not a valid system file: ";
    const std::vector<RejectionCase> cases = {
        {"w factor not an integer", "t x 2\n", "line 1: the w factor is not an integer"},
        {"unknowns not an integer", "t 4\n\nabc\n",
         "line 3: the number of unknowns is not an integer"},
        {"unknowns too large", "t 4 2147483648\n",
         "line 1: the number of unknowns lies outside the range of 32-bit integers"},
        {"row not an integer", "t 0 2\n1 1 (1,1)\nx 1 (1,1)\n",
         "line 3: the row number is not an integer"},
        {"sign without digits", "t 0 2\n1 - (1,1)\n",
         "line 2: the column number is not an integer"},
        {"ends after the row", "t 0 2\n1 1 (1,1)\n2",
         "line 3: the file ends inside a record, before its column number"},
        {"ends after the column", "t 0 2\n1 1 (1,1)\n2 1\n\n",
         "line 3: the file ends inside a record, before its polynomial"},
        {"row out of range", "t 0 2\n3 1 (1,1)\n", "line 2: the row 3 lies outside 1..2"},
        {"row zero", "t 0 2\n0 1 (1,1)\n", "line 2: the row 0 lies outside 1..2"},
        {"column out of range", "t 0 2\n1 -1 (1,1)\n", "line 2: the column -1 lies outside 1..2"},
        {"records without unknowns", "t 0 0\n1 1 (1,1)\n", "line 2: the row 1 lies outside 1..0"},
        {"row too large", "t 0 2\n99999999999 1 (1,1)\n",
         "line 2: the row number lies outside the range of 32-bit integers"},
        {"missing comma", "t 0 2\n1 1 (1,1)(2\n",
         "line 2: a '(' has no ',' after it in the polynomial (1,1)(2"},
        {"exponent too large", "t 0 2\n1 1 (2147483648,1)\n",
         "line 2: a number lies outside the range of 32-bit integers in the polynomial "
         "(2147483648,1)"},
        {"coefficient too small", "t 0 2\n1 1 (1,-2147483649)\n",
         "line 2: a number lies outside the range of 32-bit integers in the polynomial "
         "(1,-2147483649)"},
        {"repeated column", "t 0 2\n1 2 (1,1)\n2 1 (1,1)\n\n1 2 (0,1)\n",
         "line 5: column 2 appears twice in row 1, on lines 2 and 5"},
    };
    for (const RejectionCase& c : cases) {
        SetUp();
        // A nonzero figure, set after SetUp, shows that a rejection restores the earlier amount
        // and does not simply clear it.
        usedMemory = 1000;
        EXPECT_FALSE(read(c.content)) << c.name;
        // The whole console is compared, so a second message or a stray notice would fail too.
        EXPECT_EQ(console.str(), prefix + c.message + "\n") << c.name;
        EXPECT_EQ(usedMemory, 1000) << c.name;
        // Several cases hold good records before the bad one, and their rows must be gone as well.
        EXPECT_EQ(rowList, nullptr) << c.name;
        EXPECT_EQ(unknownCount, 0) << c.name;
        EXPECT_EQ(seriesKind, 0) << c.name;
    }
}

TEST_F(ReaderTest, ALongTokenInAMessageIsShortened) {
    // A '(' and 101 digits with no comma, which is malformed; the message must show only the
    // beginning of the token, followed by dots.
    std::string token(101, '1');
    token.insert(0, "(");
    EXPECT_FALSE(read("t 0 1\n1 1 " + token));
    EXPECT_NE(console.str().find("in the polynomial (111111111111111111111111111111111111111..."),
              std::string::npos)
        << console.str();
}

}  // namespace
