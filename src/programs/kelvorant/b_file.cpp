/*
 * Turns an exact series into b-file lines in one forward pass and leaves all work on files to the
 * output module, handing it the input file's name so that a target that is the input can be
 * refused.
 */
#include "programs/kelvorant/b_file.h"

#include "output/output_file.h"

BFileText bFileText(const ExactSeries& series, std::int64_t order) {
    BFileText result;
    auto term = series.begin();
    for (std::int64_t n = 0; n <= order; ++n) {
        while (term != series.end() && term->exponent < n) {
            ++term;
        }
        std::string value =
            term != series.end() && term->exponent == n ? term->coefficient.get_str() : "0";
        // The limit counts digits without the minus sign: a negative number of 1000 digits is 1001
        // characters long and is kept, while one of 1001 digits ends the text.
        std::size_t digits = value.size() - (value[0] == '-' ? 1 : 0);
        if (digits > bFileDigitLimit) {
            result.cut = true;
            result.cutIndex = n;
            result.cutDigits = digits;
            break;
        }
        result.text += std::to_string(n) + ' ' + value + '\n';
    }
    return result;
}

bool canWriteBFile(const std::string& name, std::string* reason, const std::string& input) {
    // An empty input name stands for none given, so it becomes an empty list and not a list
    // holding an empty name.
    return canWriteOutput(name, input.empty() ? std::vector<std::string>{} : std::vector{input},
                          reason);
}

bool writeBFile(const std::string& name, const std::string& text, std::string* reason,
                const std::string& input, const std::atomic<bool>* stop) {
    return writeWholeOutput(name, text,
                            input.empty() ? std::vector<std::string>{} : std::vector{input},
                            stop, reason);
}
