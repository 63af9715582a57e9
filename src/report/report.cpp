/*
 * Turns a polynomial into one line of signed terms and writes the closing report to the console
 * and the results file. The two texts differ in places, so writeResults prints as it goes while
 * collecting the file's version in a string, which is then appended in one piece. The shared
 * resultsFile is open only during that call.
 */
#include "report/report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/accounting.h"
#include "runtime/console.h"
#include "runtime/run_state.h"
#include "iteration/vectors.h"
#include "report/number_format.h"

namespace {

// A negative coefficient brings its own sign, so only a positive one after the first needs a "+":
// 2 at exponent 3 gives "+2.000000e+000*t^3". For kind 't' with a factor of 2, "*w^1" follows, as
// 6 / 4 truncates to 1.
std::string termText(const TermValue& term, bool first) {
    std::string text = !first && term.coefficient > 0.0 ? "+" : "";
    text += formatCoefficient(term.coefficient) + "*t^" + std::to_string(term.exponent);
    if (seriesKind == 't') {
        text += "*w^" + std::to_string(wExponent(wExponentFactor, term.exponent));
    }
    return text;
}

// Console and file receive the same text for this piece.
void writeBoth(const std::string& text, std::string* fileText) {
    consoleWrite(text);
    *fileText += text;
}

// Appends the text to the open results file in one piece; on failure the file is cut
// back to its former length, so that no half report stays in it.
bool appendToResultsFile(const std::string& text, std::string* reason) {
    int descriptor = fileno(resultsFile);
    struct stat before {};
    // The length has to be taken before the write; if it is unknown, a failed write is not cut
    // back.
    bool sized = ::fstat(descriptor, &before) == 0;
    bool written = std::fwrite(text.data(), 1, text.size(), resultsFile) == text.size();
    // The flush stands first so that it runs even after a short write. It also brings out errors,
    // such as a full disk, that buffering hides from fwrite.
    written = std::fflush(resultsFile) == 0 && written;
    if (!written) {
        *reason = std::strerror(errno);
        if (sized) {
            [[maybe_unused]] int ignored = ::ftruncate(descriptor, before.st_size);
        }
    }
    bool closed = std::fclose(resultsFile) == 0;
    resultsFile = nullptr;
    // A close failure gives the reason only if the write succeeded, so the earlier cause is not
    // overwritten.
    if (written && !closed) {
        *reason = std::strerror(errno);
    }
    return written && closed;
}

}  // namespace

std::string seriesText(const PackedPolynomial& polynomial) {
    std::vector<TermValue> terms = componentTerms(polynomial);
    if (terms.empty()) {
        return "0\n";
    }
    std::string text;
    for (std::size_t index = 0; index < terms.size(); ++index) {
        text += termText(terms[index], index == 0);
    }
    return text + "\n";
}

bool writeResults(const std::string& series) {
    // Opened before anything is printed, and the reason is saved at once, since later calls may
    // change errno.
    resultsFile = std::fopen(resultsFileName.c_str(), "a");
    std::string reason = resultsFile == nullptr ? std::strerror(errno) : "";
    std::string fileText;
    consoleWrite(
        "\n\n********************************************************************************\n\n");
    fileText += "\n\n\n\nThe series expansion of the generating function is:\n\n";
    consoleWrite("The series expansion of the generating function is:\n\n");
    writeBoth(series, &fileText);
    writeBoth("\nAdditional Informations:\n", &fileText);
    fileText += "\nIterations number: " + std::to_string(iterationCount) + "\n";
    double seconds = elapsedMilliseconds(startTicks, endTicks) / 1000.0;
    writeBoth("\nComputation time [seconds]: " + formatSeconds(seconds) + " \n", &fileText);
    consoleWrite("\nUsed Memory for data structures[byte]:" + std::to_string(usedMemory) + "\n");
    fileText += "\nUsed Memory for data structures[byte]: " + std::to_string(usedMemory) + "\n";
    // If the file did not open, the append is skipped and fopen's reason stands. The console has
    // the results by then either way.
    bool saved = resultsFile != nullptr && appendToResultsFile(fileText, &reason);
    consoleWrite(
        "\n************************** COMPUTATION ENDED!!! **************************\n\n");
    if (!saved) {
        consoleWrite("\nATTENTION!!! Impossible to write the file " + resultsFileName + " (" +
                     reason + "): the results were not saved.\n");
    }
    return saved;
}
