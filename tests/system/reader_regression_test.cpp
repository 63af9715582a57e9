// Replays the fuzzer's seed corpus and every input that ever made the reader fault,
// and checks the reader on streams that fail while being read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ios>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "runtime/accounting.h"
#include "support/process.h"
#include "support/program_state.h"
#include "system/reader.h"

namespace {

const std::filesystem::path fuzzData = KELVORANT_FUZZ_DATA_DIR;

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (item.is_regular_file()) {
            files.push_back(item.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::int64_t entryCount() {
    std::int64_t count = 0;
    for (MatrixRow* row = rowList; row != nullptr; row = row->next) {
        for (MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            ++count;
        }
    }
    return count;
}

// What the iteration relies on: one row per unknown, columns ascending in range,
// each entry in the row it names, each polynomial in exponent order.
void expectWellFormedMatrix() {
    std::int32_t rows = 0;
    for (MatrixRow* row = rowList; row != nullptr; row = row->next) {
        ++rows;
        std::int32_t previousColumn = 0;
        for (MatrixEntry* entry = row->firstEntry; entry != nullptr; entry = entry->next) {
            EXPECT_EQ(entry->row, rows);
            EXPECT_GT(entry->column, previousColumn);
            EXPECT_LE(entry->column, unknownCount);
            previousColumn = entry->column;
            for (Term* term = entry->polynomial; term != nullptr && term->next != nullptr;
                 term = term->next) {
                EXPECT_LE(term->exponent, term->next->exponent);
            }
        }
    }
    EXPECT_EQ(rows, std::max(1, unknownCount));
    EXPECT_EQ(rows, rowCount());
}

class ReaderReplayTest : public ProgramStateTest {
  protected:
    // Reads the text from a fresh run state in which usedMemory already holds a
    // figure, as it would after earlier records.
    bool read(const std::string& text, const std::string& name) {
        forgetSystem(memoryBefore);
        console.str("");
        return readSystemText(text, name);
    }

    void expectNothingKept(const std::string& name) {
        EXPECT_EQ(usedMemory, memoryBefore);
        EXPECT_EQ(rowList, nullptr);
        EXPECT_EQ(seriesKind, 0);
        EXPECT_EQ(wExponentFactor, 0);
        EXPECT_EQ(unknownCount, 0);
        std::string message =
            "\nATTENTION!!! The file " + name + " is not a valid system file: line ";
        EXPECT_NE(console.str().find(message), std::string::npos) << console.str();
    }

    static constexpr std::int64_t memoryBefore = 1000;
};

TEST_F(ReaderReplayTest, EveryKeptInputIsReadWellOrRejectedWithNothingKept) {
    std::vector<std::filesystem::path> files = filesIn(fuzzData / "corpus");
    std::vector<std::filesystem::path> regressions = filesIn(fuzzData / "regressions");
    files.insert(files.end(), regressions.begin(), regressions.end());
    ASSERT_GE(files.size(), 20u);
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        std::string name = file.filename().string();
        if (read(readFile(file), name)) {
            expectWellFormedMatrix();
            EXPECT_GE(usedMemory, memoryBefore + matrixRowWeight + matrixEntryWeight);
        } else {
            expectNothingKept(name);
        }
    }
}

struct SeedCase {
    const char* file;
    const char* message;  // the rest of the rejection message; empty for a valid file
    std::int32_t unknowns;
    std::int64_t entries;
};

// Each seed is the kind of file it is named after.
TEST_F(ReaderReplayTest, EachSeedIsTheCaseItStandsFor) {
    const std::vector<SeedCase> cases = {
        {"small.gf", "", 2, 3},
        {"domino-4.gf", "", 6, 13},
        {"one-unknown.gf", "", 1, 1},
        {"token-forms.gf", "", 2, 4},
        {"exponent-limits.gf", "", 2, 1},
        {"empty.gf", "", 0, 0},
        {"negative-unknowns.gf", "", -3, 0},
        {"header-not-integer.gf", "1: the w factor is not an integer\n", 0, 0},
        {"header-out-of-range.gf",
         "1: the number of unknowns lies outside the range of 32-bit integers\n", 0, 0},
        {"row-not-integer.gf", "3: the row number is not an integer\n", 0, 0},
        {"column-not-integer.gf", "3: the column number is not an integer\n", 0, 0},
        {"column-out-of-range-32.gf",
         "2: the column number lies outside the range of 32-bit integers\n", 0, 0},
        {"truncated-after-row.gf", "3: the file ends inside a record, before its column number\n",
         0, 0},
        {"truncated-after-column.gf", "3: the file ends inside a record, before its polynomial\n",
         0, 0},
        {"coefficient-out-of-range.gf",
         "2: a number lies outside the range of 32-bit integers in the polynomial "
         "(1,-2147483649)\n",
         0, 0},
        {"exponent-out-of-range.gf",
         "2: a number lies outside the range of 32-bit integers in the polynomial "
         "(99999999999,1)\n",
         0, 0},
        {"parenthesis-without-comma.gf", "2: a '(' has no ',' after it in the polynomial (1,1)(2\n",
         0, 0},
        {"row-out-of-range.gf", "2: the row 3 lies outside 1..2\n", 0, 0},
        {"column-out-of-range.gf", "2: the column 0 lies outside 1..2\n", 0, 0},
        {"repeated-column.gf", "4: column 2 appears twice in row 1, on lines 2 and 4\n", 0, 0},
    };
    for (const SeedCase& c : cases) {
        SCOPED_TRACE(c.file);
        bool valid = read(readFile(fuzzData / "corpus" / c.file), c.file);
        std::string expected(c.message);
        EXPECT_EQ(valid, expected.empty());
        if (valid) {
            EXPECT_EQ(unknownCount, c.unknowns);
            EXPECT_EQ(entryCount(), c.entries);
        } else {
            expectNothingKept(c.file);
            std::string message = "\nATTENTION!!! The file " + std::string(c.file) +
                                  " is not a valid system file: line ";
            EXPECT_EQ(console.str(), message + expected);
        }
    }
}

// A stream buffer that hands out its text and then fails the way a file stream does
// on a read error: by throwing from underflow.
class FailingBuffer : public std::streambuf {
  public:
    explicit FailingBuffer(std::string text) : text_(std::move(text)) {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

  protected:
    int_type underflow() override { throw std::ios_base::failure("read error"); }

  private:
    std::string text_;
};

TEST_F(ReaderReplayTest, AStreamThatFailsWhileReadIsRejectedWithNothingKept) {
    struct FailCase {
        const char* readable;  // the text read before the failure
        const char* line;
    };
    const std::vector<FailCase> cases = {
        {"", "1"},                                // at the first read, as for a folder
        {"t 4 2\n1 1 (1,1)\n", "3"},              // between records
        {"t 4 2\n1 1 (1,1)\n2 1 (1,", "3"},       // inside a token
        {"t 4 20000\n1 1 (1,1)(2,2)\n2\n", "4"},  // after rows of a large system
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.readable);
        forgetSystem(memoryBefore);
        console.str("");
        FailingBuffer buffer(c.readable);
        std::istream stream(&buffer);
        EXPECT_FALSE(readSystem(stream, "broken.gf"));
        expectNothingKept("broken.gf");
        EXPECT_NE(console.str().find("line " + std::string(c.line) + ": the file cannot be read\n"),
                  std::string::npos)
            << console.str();
    }
}

}  // namespace
