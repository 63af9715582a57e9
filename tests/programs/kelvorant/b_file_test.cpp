// --bfile: the OEIS b-file of an exact run, through the real executable, and its
// text from a series in-process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "programs/kelvorant/b_file.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

// n -> a(n) of the exact series line of a console report.
std::map<long, std::string> reportTerms(const std::string& output) {
    // The capture takes the whole series, which stands on one line after the blank line. The first
    // newline ends it, so nothing of the time or memory lines gets in.
    static const std::regex line(R"(generating function is:\n\n([^\n]*)\n)");
    std::smatch found;
    // A fatal assertion cannot be used in a function that returns a value, so the search only
    // records its failure. Then found[1] is empty and the map comes back empty.
    EXPECT_TRUE(std::regex_search(output, found, line)) << output;
    std::string series = found[1];
    // A term is a coefficient, its power of t and, in some systems, a power of w, which is matched
    // but not kept. The sign is optional because the first term of a series has none.
    static const std::regex term(R"(([+-]?\d+)\*t\^(\d+)(\*w\^-?\d+)?)");
    std::map<long, std::string> terms;
    for (std::sregex_iterator it(series.begin(), series.end(), term), end; it != end; ++it) {
        std::string coefficient = (*it)[1];
        // A plus is only the separator between terms and is cut off, while a minus belongs to the
        // number: "+5*t^2" gives terms[2] = "5" and "-5*t^2" gives "-5". Coefficients stay strings
        // since they can outgrow every integer type.
        terms[std::stol((*it)[2])] = coefficient[0] == '+' ? coefficient.substr(1) : coefficient;
    }
    return terms;
}

// The b-file's lines, each checked to be "n a(n)" with n counting up from 0.
std::vector<std::string> bFileValues(const std::string& text) {
    std::vector<std::string> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The count of values read so far is the index the next line must carry, so a skipped,
        // repeated or misplaced n fails at the line where it happens.
        std::string prefix = std::to_string(values.size()) + " ";
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
        values.push_back(line.substr(prefix.size()));
    }
    // getline gives the same last line with or without a final newline, so the newline is checked
    // on the text itself.
    EXPECT_TRUE(text.empty() || text.back() == '\n');
    return values;
}

// head followed by count times c.
std::string digits(const char* head, std::size_t count, char c) {
    std::string text(head);
    text.append(count, c);
    return text;
}

// Each test gets a folder of its own and runs the program inside it. File names can then be
// relative, and folderContents shows just what that test and its runs made.
class BFileTest : public ::testing::Test {
  protected:
    void SetUp() override { folder = makeScratchFolder(); }
    void TearDown() override { fs::remove_all(folder); }

    ProcessResult run(const std::vector<std::string>& arguments) {
        ProcessOptions options;
        options.workingDirectory = folder;
        return runExecutable(kelvorantExecutable(), "", options, arguments);
    }
    void makeDominoStrip(int width, const std::string& name) {
        ASSERT_TRUE(writeDominoStrip(width, folder / name));
    }

    fs::path folder;
};

// The report leaves out terms that are zero, but the b-file must have a line for them. Order 30
// therefore takes 31 lines, and an n missing from the report is expected as "0".
TEST_F(BFileTest, HoldsALineForEveryTermUpToTheOrderZerosIncluded) {
    makeDominoStrip(4, "domino4.gf");
    makeDominoStrip(3, "domino3.gf");  // no tiling of odd length
    // The file is there before the run, so the width 3 case also shows that an existing b-file is
    // replaced, not appended to.
    writeFile(folder / "b3.txt", "an older b-file\n");
    for (const char* system : {"domino4.gf", "domino3.gf"}) {
        SCOPED_TRACE(system);
        // Index 6 is the digit in "domino4.gf", which makes the name b4.txt.
        std::string name = std::string("b") + system[6] + ".txt";
        ProcessResult result =
            run({"--exact", "--order", "30", "--bfile", name, system, "auto", "res"});
        ASSERT_EQ(result.exitStatus, 0) << result.errors;
        EXPECT_EQ(result.errors, "");
        std::vector<std::string> values = bFileValues(readFile(folder / name));
        ASSERT_EQ(values.size(), 31u);
        std::map<long, std::string> terms = reportTerms(result.output);
        for (long n = 0; n <= 30; ++n) {
            EXPECT_EQ(values[static_cast<std::size_t>(n)], terms.count(n) ? terms[n] : "0") << n;
        }
    }
    // Fixed values beside the comparison above: a mistake shared by the report and the b-file
    // would pass there but not here.
    EXPECT_EQ(bFileValues(readFile(folder / "b4.txt"))[30], "21096536145301");
    EXPECT_EQ(bFileValues(readFile(folder / "b3.txt"))[29], "0");
    // The exact set also shows that no temporary file stays behind in the folder.
    EXPECT_EQ(folderContents(folder),
              (std::set<std::string>{"domino3.gf", "domino4.gf", "b3.txt", "b4.txt", "res.se"}));
}

// a(333) is 10^999, a 1 with 999 zeros and so exactly 1000 digits, the last that fits. a(334) has
// 3 * 334 + 1 = 1003. The file keeps the 334 lines from 0 to 333 and the run still counts as a
// success.
TEST_F(BFileTest, EndsBeforeTheFirstTermOfMoreThanAThousandDigitsWithANote) {
    writeFile(folder / "powers.gf", "n 0 1\n1 1 (1,1000)\n");  // a(n) = 1000^n, 3n + 1 digits
    ProcessResult result =
        run({"--exact", "--order", "400", "--bfile", "b.txt", "powers.gf", "auto", "res"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.errors,
              "kelvorant: b.txt: the b-file ends at n = 333: a(334) has 1003 digits, more than "
              "the 1000 an OEIS b-file takes\n");
    std::vector<std::string> values = bFileValues(readFile(folder / "b.txt"));
    ASSERT_EQ(values.size(), 334u);
    EXPECT_EQ(values[333], digits("1", 999, '0'));
}

TEST_F(BFileTest, ARefusedRunWritesNoBFile) {
    makeDominoStrip(4, "domino4.gf");
    writeFile(folder / "flat.gf", "n 0 1\n1 1 (0,1)(1,1)\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const Case cases[] = {
        {{"--exact", "--order", "30", "--bfile", "b.txt", "domino4.gf", "29", "res"},
         "kelvorant: domino4.gf: --bfile needs the terms t^0 ... t^30 final, which takes 30 "
         "iterations; 29 were asked for (give auto instead)\n"},
        {{"--exact", "--order", "3", "--bfile", "b.txt", "flat.gf", "9", "res"},
         "kelvorant: flat.gf: line 2: --bfile needs every exponent of A(t) to be 1 or more, "
         "for its terms to be final, and this record has the exponent 0\n"},
        {{"--exact", "--order", "3", "--bfile", "none/b.txt", "domino4.gf", "auto", "res"},
         "kelvorant: none/b.txt: the b-file cannot be written (No such file or directory)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        ProcessResult result = run(c.arguments);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.errors, c.error);
        // Neither b.txt nor res.se may appear: a refusal has to come before either file is
        // created.
        EXPECT_EQ(folderContents(folder), (std::set<std::string>{"domino4.gf", "flat.gf"}));
    }
    // The same system with 30 iterations instead of 29 passes, which puts the limit exactly at the
    // order.
    ProcessResult enough =
        run({"--exact", "--order", "30", "--bfile", "b.txt", "domino4.gf", "30", "res"});
    EXPECT_EQ(enough.exitStatus, 0) << enough.errors;
    EXPECT_EQ(bFileValues(readFile(folder / "b.txt")).size(), 31u);
}

TEST_F(BFileTest, GetsTheModeOfANewFile) {
    makeDominoStrip(2, "domino2.gf");
    ASSERT_EQ(run({"--exact", "--order", "5", "--bfile", "b.txt", "domino2.gf", "auto", "res"})
                  .exitStatus,
              0);
    struct stat status {};
    ASSERT_EQ(::stat((folder / "b.txt").c_str(), &status), 0);
    // umask can only be read by setting it, so it is set to 0 and put back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // This is the mode a plainly created file has: 0644 under a mask of 022. A file first made by
    // mkstemp would have 0600 unless its mode is widened.
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

TEST(BFileText, TakesTheTermsOfZeroToTheOrderAndCountsDigitsWithoutTheSign) {
    // The series is sparse and holds both sides of the limit. The term at 3 has 1001 characters
    // but 1000 digits, as the minus does not count, and stays. The term at 4 is 10^1000 with 1001
    // digits and ends the text, so the small term at 9 is not written either.
    ExactSeries series = {{0, 1},
                          {2, -5},
                          {3, mpz_class(digits("-", 1000, '9'))},
                          {4, mpz_class(digits("1", 1000, '0'))},
                          {9, 7}};
    BFileText upToTwo = bFileText(series, 2);
    EXPECT_EQ(upToTwo.text, "0 1\n1 0\n2 -5\n");
    EXPECT_FALSE(upToTwo.cut);
    BFileText all = bFileText(series, 9);
    EXPECT_EQ(all.text, digits("0 1\n1 0\n2 -5\n3 -", 1000, '9') + "\n");
    EXPECT_TRUE(all.cut);
    // The index is that of the first term left out, not of the last one written.
    EXPECT_EQ(all.cutIndex, 4);
    EXPECT_EQ(all.cutDigits, 1001u);
    // A series without terms is the zero series, not an empty file: order 1 still gives two lines.
    EXPECT_EQ(bFileText({}, 1).text, "0 0\n1 0\n");
}

}  // namespace
