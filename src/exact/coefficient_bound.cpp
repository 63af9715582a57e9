// Every coefficient of x_i(k) is at most, in absolute value, the coefficient of the
// same power of t in z_i(k), where
//     z_i(0) = [i == 1],  z_i(k+1) = [i == 1] + sum_j |A_ij| z_j(k),
// |A_ij| being A_ij with every coefficient replaced by its absolute value: the
// coefficient of t^n in x_i(k+1) is [i == 1][n == 0] plus, for every term c t^e of
// every A_ij, c times the coefficient of t^(n-e) in x_j(k). Dropping terms of high
// degree keeps the inequality. The z_i have no negative coefficient, so for any
// 0 < r <= 1 each coefficient of t^n in z_1(K), n <= N, is at most z_1(K)(r) / r^N:
// the bound is z_1(K)(r) / r^N with N the truncation order, or z_1(K)(1) without one.
// The values z_i(k)(r) follow the same recurrence with the numbers |A_ij|(r), and the
// bound is taken as the smallest over r = 1, 1/4, 1/16, 1/64 (one pass for all four).
//
// The recurrence runs on doubles m_i with a common scale per r: z_i(k)(r) ~ m_i *
// 2^scale, the largest m_i brought back to [1, 2) after every iteration (an exact
// step). The sums are rounded to nearest. A row of n terms computed so is the exact
// sum with every term scaled by some (1 + theta), |theta| <= gamma = (n+1)u /
// (1 - (n+1)u), u = 2^-53; all terms are positive, so the computed m(k) >= (1 -
// gamma)^k * z(k)(r) by induction, the numbers |A_ij|(r) themselves being rounded
// upward. Hence
//     log2 z_1(K)(r) <= log2 m_1 + scale - K log2(1 - gamma) <= log2 m_1 + scale + 1.5 K gamma,
// and two bits more cover the rounding of that sum of logarithms. A positive m_i is
// never let below 2^-600: raising it keeps the bound and keeps every product far
// from underflow (the numbers |A_ij|(r) are at least 2^-600 too).
#include "exact/coefficient_bound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <thread>
#include <vector>

#include "exact/exact_plan_data.h"
#include "exact/modular.h"
#include "runtime/stop_request.h"
#include "runtime/team_barrier.h"
#include "runtime/team_threads.h"

namespace {

constexpr std::size_t laneCount = 4;
constexpr std::array<int, laneCount> laneShift = {0, 2, 4, 6};  // r = 2^-shift
using Lanes = std::array<double, laneCount>;

const double smallest = std::ldexp(1.0, -600);

double upward(double value) {
    return std::nextafter(value, std::numeric_limits<double>::infinity());
}

// |c| as a double, rounded upward.
double magnitudeUpward(std::int64_t c) {
    UnsignedWide magnitude = static_cast<std::uint64_t>(c < 0 ? -c : c);
    auto value = static_cast<double>(magnitude);
    return static_cast<UnsignedWide>(value) < magnitude ? upward(value) : value;
}

// Whether every term's r^e stays far inside the range of doubles for this lane.
bool laneFits(const ExactPlanData& data, int shift) {
    for (std::int64_t e : data.termExponents) {
        if (e * shift > 500 || e * shift < -500) {
            return false;
        }
    }
    return true;
}

// |A|(r) of the entry for every lane, rounded upward: the sum of n positive exact
// terms rounded to nearest is at least (1 - gamma_n) times the exact sum, and
// 1 / (1 - gamma_n) <= 1 + 4nu while nu <= 1/4.
Lanes normsOf(const ExactPlanData& data, const ExactEntry& entry,
              const std::array<bool, laneCount>& used) {
    Lanes norms{};
    double widen = upward(1.0 + 4.0 * static_cast<double>(entry.termCount) * std::ldexp(1.0, -53));
    for (std::size_t lane = 0; lane < laneCount; ++lane) {
        if (!used[lane]) {
            norms[lane] = 1.0;  // a lane left out: any finite value keeps it harmless
            continue;
        }
        double sum = 0.0;
        for (std::size_t t = entry.firstTerm; t < entry.firstTerm + entry.termCount; ++t) {
            sum += std::ldexp(magnitudeUpward(data.termCoefficients[t]),
                              static_cast<int>(-data.termExponents[t] * laneShift[lane]));
        }
        norms[lane] = std::max(upward(sum * widen), smallest);
    }
    return norms;
}

}  // namespace

std::int64_t coefficientBoundBits(const ExactPlanData& data, std::int32_t threads) {
    std::size_t count = data.componentCount;
    std::array<bool, laneCount> used{};
    for (std::size_t lane = 0; lane < laneCount; ++lane) {
        used[lane] = lane == 0 || (data.truncationOrder >= 0 && laneFits(data, laneShift[lane]));
    }
    // Each entry as its column and the index of its norms among the distinct ones:
    // 8 bytes an entry to stream through every iteration (most systems have few
    // distinct coefficients).
    std::vector<Lanes> norms;
    std::map<Lanes, std::uint32_t> normIndex;
    std::vector<std::uint32_t> columns(data.entries.size());
    std::vector<std::uint32_t> normOfEntry(data.entries.size());
    std::size_t widestRow = 0;
    for (std::size_t row = 0; row < count; ++row) {
        widestRow = std::max(widestRow, data.rowStart[row + 1] - data.rowStart[row]);
        for (std::size_t at = data.rowStart[row]; at < data.rowStart[row + 1]; ++at) {
            Lanes norm = normsOf(data, data.entries[at], used);
            auto [place, added] =
                normIndex.try_emplace(norm, static_cast<std::uint32_t>(norms.size()));
            if (added) {
                norms.push_back(norm);
            }
            columns[at] = data.entries[at].column;
            normOfEntry[at] = place->second;
        }
    }
    std::vector<Lanes> current(count, Lanes{});
    std::vector<Lanes> next(count, Lanes{});
    current[0].fill(1.0);
    std::array<std::int64_t, laneCount> scale{};
    auto members = static_cast<std::size_t>(std::clamp<std::int64_t>(
        threads, 1, static_cast<std::int64_t>(std::max<std::size_t>(count / 64, 1))));
    std::vector<Lanes> largestOf(members);  // of each member's rows; max is exact in any order
    Lanes factor{};
    auto rowsOf = [&](std::size_t member, auto visit) {
        for (std::size_t row = count * member / members; row < count * (member + 1) / members;
             ++row) {
            visit(row);
        }
    };
    auto sumRows = [&](std::size_t member) {
        Lanes largest{};
        rowsOf(member, [&](std::size_t row) {
            Lanes sum{};
            if (row == 0) {
                for (std::size_t lane = 0; lane < laneCount; ++lane) {
                    sum[lane] = scale[lane] > 600 ? smallest
                                                  : std::ldexp(1.0, static_cast<int>(-scale[lane]));
                }
            }
            for (std::size_t at = data.rowStart[row]; at < data.rowStart[row + 1]; ++at) {
                const Lanes& norm = norms[normOfEntry[at]];
                const Lanes& source = current[columns[at]];
                for (std::size_t lane = 0; lane < laneCount; ++lane) {
                    sum[lane] += norm[lane] * source[lane];
                }
            }
            for (std::size_t lane = 0; lane < laneCount; ++lane) {
                next[row][lane] = sum[lane] > 0.0 ? std::max(sum[lane], smallest) : 0.0;
                largest[lane] = std::max(largest[lane], next[row][lane]);
            }
        });
        largestOf[member] = largest;
    };
    auto rescaleRows = [&](std::size_t member) {
        rowsOf(member, [&](std::size_t row) {
            Lanes& m = next[row];
            for (std::size_t lane = 0; lane < laneCount; ++lane) {
                m[lane] = m[lane] > 0.0 ? std::max(m[lane] * factor[lane], smallest) : 0.0;
            }
        });
    };
    // Between the two halves of an iteration: the common scale from the largest value.
    auto chooseScale = [&]() noexcept {
        for (std::size_t lane = 0; lane < laneCount; ++lane) {
            double largest = 0.0;
            for (const Lanes& ofMember : largestOf) {
                largest = std::max(largest, ofMember[lane]);
            }
            int shift = std::ilogb(largest);
            factor[lane] = std::ldexp(1.0, -shift);  // a power of two: the products are exact
            scale[lane] += shift;
        }
    };
    std::int32_t k = 0;
    auto turnPage = [&]() noexcept {
        std::swap(current, next);
        ++k;
        if (stopWanted()) {
            k = data.iterationCount;  // every member sees it after this barrier
        }
    };
    TeamBarrier summed(static_cast<std::ptrdiff_t>(members), chooseScale);
    TeamBarrier rescaled(static_cast<std::ptrdiff_t>(members), turnPage);
    // Members started; the calling thread (member 0) also takes the shares of the
    // members that could not be started, and it alone reads this.
    std::size_t running = members;
    auto member = [&](std::size_t index) {
        while (k < data.iterationCount) {
            forEachShareOf(index, running, members, sumRows);
            summed.arrive_and_wait();
            forEachShareOf(index, running, members, rescaleRows);
            rescaled.arrive_and_wait();
        }
    };
    {
        std::vector<std::jthread> helpers;
        running = startTeamMembers(helpers, members, member, summed, rescaled);
        member(0);
    }
    double unit = std::ldexp(1.0, -53);
    double terms = static_cast<double>(widestRow) + 1.0;
    double gamma = terms * unit / (1.0 - terms * unit);
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t lane = 0; lane < laneCount; ++lane) {
        if (!used[lane]) {
            continue;
        }
        double bits = std::log2(current[0][lane]) + static_cast<double>(scale[lane]) +
                      1.5 * static_cast<double>(data.iterationCount) * gamma +
                      static_cast<double>(laneShift[lane]) *
                          static_cast<double>(lane == 0 ? 0 : data.truncationOrder);
        best = std::min(best, bits);
    }
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(best)) + 2);
}
