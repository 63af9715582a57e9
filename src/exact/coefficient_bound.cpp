// Every coefficient of x_i(k) is at most M_i(k) in absolute value, where
//     M_i(0) = [i == 1],  M_i(k+1) = [i == 1] + sum_j ||A_ij||_1 M_j(k),
// ||.||_1 being the sum of the absolute values of a polynomial's coefficients: the
// coefficient of t^n in x_i(k+1) is [i == 1][n == 0] plus, for every term c t^e of
// every A_ij, c times the coefficient of t^(n-e) in x_j(k). Dropping terms of high
// degree keeps the inequality, so the bound holds with any truncation order.
//
// The recurrence runs on doubles m_i with a common scale: M_i(k) ~ m_i * 2^scale,
// the largest m_i brought back to [1, 2) after every iteration (an exact step). The
// sums are rounded to nearest. A row of n terms computed so is the exact sum with
// every term scaled by some (1 + theta), |theta| <= gamma = (n+1)u / (1 - (n+1)u),
// u = 2^-53; all terms are positive, so the computed m(k) >= (1 - gamma)^k * M(k) by
// induction, the norms themselves being rounded upward. Hence
//     log2 M_1(K) <= log2 m_1 + scale - K log2(1 - gamma) <= log2 m_1 + scale + 1.5 K gamma,
// and two bits more cover the rounding of that sum of logarithms. A positive m_i is
// never let below 2^-600: raising it keeps the bound and keeps every product far
// from underflow (the norms are at least 1).
#include "exact/coefficient_bound.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "exact/exact_plan_data.h"
#include "exact/modular.h"

namespace {

const double smallest = std::ldexp(1.0, -600);

// The sum of the absolute values of the entry's coefficients, rounded upward.
double normOf(const ExactPlanData& data, const ExactEntry& entry) {
    UnsignedWide sum = 0;
    for (std::size_t t = entry.firstTerm; t < entry.firstTerm + entry.termCount; ++t) {
        std::int64_t c = data.termCoefficients[t];
        sum += static_cast<std::uint64_t>(c < 0 ? -c : c);
    }
    auto norm = static_cast<double>(sum);
    if (static_cast<UnsignedWide>(norm) < sum) {
        norm = std::nextafter(norm, INFINITY);
    }
    return norm;
}

}  // namespace

std::int64_t coefficientBoundBits(const ExactPlanData& data) {
    std::size_t count = data.componentCount;
    std::vector<double> norms(data.entries.size());
    std::size_t widestRow = 0;
    for (std::size_t row = 0; row < count; ++row) {
        widestRow = std::max(widestRow, data.rowStart[row + 1] - data.rowStart[row]);
        for (std::size_t at = data.rowStart[row]; at < data.rowStart[row + 1]; ++at) {
            norms[at] = normOf(data, data.entries[at]);
        }
    }
    std::vector<double> current(count, 0.0);
    std::vector<double> next(count, 0.0);
    current[0] = 1.0;
    std::int64_t scale = 0;
    for (std::int32_t k = 0; k < data.iterationCount; ++k) {
        double largest = 0.0;
        for (std::size_t row = 0; row < count; ++row) {
            double sum = row != 0      ? 0.0
                         : scale > 600 ? smallest
                                       : std::ldexp(1.0, static_cast<int>(-scale));
            for (std::size_t at = data.rowStart[row]; at < data.rowStart[row + 1]; ++at) {
                sum += norms[at] * current[data.entries[at].column];
            }
            next[row] = sum > 0.0 ? std::max(sum, smallest) : 0.0;
            largest = std::max(largest, next[row]);
        }
        int shift = std::ilogb(largest);
        for (double& m : next) {
            m = m > 0.0 ? std::max(std::ldexp(m, -shift), smallest) : 0.0;
        }
        scale += shift;
        std::swap(current, next);
    }
    double unit = std::ldexp(1.0, -53);
    double terms = static_cast<double>(widestRow) + 1.0;
    double gamma = terms * unit / (1.0 - terms * unit);
    double bits = std::log2(current[0]) + static_cast<double>(scale) +
                  1.5 * static_cast<double>(data.iterationCount) * gamma;
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(bits)) + 2);
}
