/*
 * Reads a sequence of residues once, in order, and keeps the shortest recurrence that fits the
 * terms read so far. At each term discrepancy measures how far the current polynomial misses; when
 * it misses, subtractShifted corrects it with a shifted multiple of an earlier polynomial. The
 * loop depends on previous, previousInverse and shift all describing the same earlier moment, so
 * they change together.
 */
#include "closed_form/linear_recurrence.h"

#include <algorithm>

#include "modular/residues.h"
#include "modular/word_primes.h"
#include "runtime/stop_flag.h"

namespace {

// Terms between two looks at the stop request: each costs up to the length's steps.
constexpr std::size_t stopCheckSteps = 256;

// s[n] + c[1]·s[n-1] + ... + c[length]·s[n-length], modulo the prime.
std::uint64_t discrepancy(const std::vector<std::uint64_t>& connection,
                          std::span<const std::uint64_t> sequence, std::size_t n,
                          std::uint64_t prime) {
    std::size_t count = std::min(connection.size(), n + 1);
    UnsignedWide sum = 0;
    for (std::size_t start = 0; start < count; start += productsPerWideSum) {
        std::size_t end = std::min(count, start + productsPerWideSum);
        for (std::size_t i = start; i < end; ++i) {
            sum += static_cast<UnsignedWide>(connection[i]) * sequence[n - i];
        }
        sum %= prime;
    }
    return static_cast<std::uint64_t>(sum);
}

// connection -= factor · t^shift · previous
void subtractShifted(std::vector<std::uint64_t>& connection,
                     const std::vector<std::uint64_t>& previous, std::size_t shift,
                     const ModularFactor& factor, std::uint64_t prime) {
    if (connection.size() < previous.size() + shift) {
        connection.resize(previous.size() + shift, 0);
    }
    for (std::size_t i = 0; i < previous.size(); ++i) {
        std::uint64_t& target = connection[i + shift];
        target = subtractModulo(target, shoupMultiply(factor, previous[i], prime), prime);
    }
}

}  // namespace

LinearRecurrence shortestRecurrence(std::span<const std::uint64_t> sequence, std::uint64_t prime,
                                    const std::atomic<bool>* stop) {
    std::vector<std::uint64_t> connection{1};
    std::vector<std::uint64_t> previous{1};  // the connection before the last length change
    std::uint64_t previousInverse = 1;       // 1 / the discrepancy at that change
    std::size_t length = 0;
    std::size_t shift = 1;  // steps since that change
    for (std::size_t n = 0; n < sequence.size(); ++n) {
        if (n % stopCheckSteps == 0 && stopAsked(stop)) {
            break;
        }
        std::uint64_t d = discrepancy(connection, sequence, n, prime);
        if (d == 0) {
            ++shift;
            continue;
        }
        // The earlier polynomial, moved up by shift, misses this term by its old discrepancy and
        // the terms before it by nothing. This multiple of it therefore cancels d and keeps what
        // already fitted.
        ModularFactor factor = shoupFactor(multiplyModulo(d, previousInverse, prime), prime);
        // On 1, 1, 2, 3 the length becomes 1 at n = 0 and 2 at n = 2, which gives 1 - t - t²; at n
        // = 1 and n = 3 the discrepancy is 0.
        if (2 * length <= n) {
            std::vector<std::uint64_t> before = connection;
            subtractShifted(connection, previous, shift, factor, prime);
            length = n + 1 - length;
            previous = std::move(before);
            previousInverse = inverseModulo(d, prime);
            shift = 1;
        } else {
            subtractShifted(connection, previous, shift, factor, prime);
            ++shift;
        }
    }
    // Cancellation can leave zeros at the top. The length is returned separately because it can
    // exceed the degree: 1, 0, 0 ends as connection {1} with length 1.
    while (connection.size() > 1 && connection.back() == 0) {
        connection.pop_back();
    }
    return {std::move(connection), length};
}
