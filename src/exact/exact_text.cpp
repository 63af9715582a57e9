/*
 * Writes a series as one line of text, term by term in the order given; an empty series becomes 0.
 */
#include "exact/exact_text.h"

#include "exact/exact_run.h"

namespace {

// m = (w factor * n) / 4, truncated toward zero, without any wrap-around.
std::string wExponentText(std::int32_t wExponentFactor, std::int64_t exponent) {
    mpz_class product =
        mpz_class(static_cast<long>(wExponentFactor)) * mpz_class(static_cast<long>(exponent));
    mpz_class quotient;
    // Rounds toward zero for either sign: factor 3 with exponent 5 gives 15 / 4 = 3, and with
    // exponent -5 gives -3, where a floor would give -4.
    mpz_tdiv_q_ui(quotient.get_mpz_t(), product.get_mpz_t(), 4);
    return quotient.get_str();
}

}  // namespace

std::string exactSeriesText(const ExactSeries& series, const SystemView& system) {
    if (series.empty()) {
        return "0\n";
    }
    std::string text;
    for (std::size_t index = 0; index < series.size(); ++index) {
        const ExactTerm& term = series[index];
        // A negative coefficient brings its own minus sign from get_str.
        if (index > 0 && term.coefficient > 0) {
            text += '+';
        }
        text += term.coefficient.get_str() + "*t^" + std::to_string(term.exponent);
        if (system.seriesKind == 't') {
            text += "*w^" + wExponentText(system.wExponentFactor, term.exponent);
        }
    }
    return text + "\n";
}
