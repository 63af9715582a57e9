/*
 * Finds a real root of an integer polynomial from a floating-point guess and then proves that it
 * is the one nearest to 0. The guess and Newton's steps carry no guarantee; the proof rests on two
 * later checks in ball arithmetic. A sign change between two exact points shows that a root lies
 * there, and Pellet's test on repeatedly root-squared polynomials shows that a disc around 0 holds
 * just one root. A check that cannot decide gives false, never a wrong root.
 */
#include "closed_form/nearest_root.h"

#include <arb_fmpz_poly.h>
#include <arb_poly.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/stop_flag.h"

namespace {

// Expands 1/h as a power series b by the recurrence its coefficients satisfy; b[k-1]/b[k] tends to
// the root nearest to 0 when that root is alone on its circle. For 1 - 3u + 2u² the series starts
// 1, 3, 7, 15, and the ratios 1/3, 3/7, 7/15 approach 1/2. The constant term of h is the divisor,
// so it must not be zero.
bool estimateNearestRoot(const fmpz_poly_t h, double& estimate) {
    slong n = fmpz_poly_degree(h);
    std::vector<long double> c(static_cast<std::size_t>(n) + 1);
    slong top = 0;
    for (slong i = 0; i <= n; ++i) {
        top = std::max<slong>(top, static_cast<slong>(fmpz_bits(fmpz_poly_get_coeff_ptr(h, i))));
    }
    for (slong i = 0; i <= n; ++i) {
        slong e = 0;
        double m = fmpz_get_d_2exp(&e, fmpz_poly_get_coeff_ptr(h, i));
        // Dividing every coefficient by the same 2^top moves no root and brings integers far too
        // large for a double down to at most 1 in magnitude.
        c[static_cast<std::size_t>(i)] = std::ldexp(static_cast<long double>(m),
                                                    static_cast<int>(std::max<slong>(e - top, -16000)));
    }
    std::size_t steps = static_cast<std::size_t>(8 * n + 4000);
    std::vector<long double> b(steps, 0.0L);
    b[0] = 1.0L;
    long double previous = 0.0L;
    long double ratio = 0.0L;
    for (std::size_t k = 1; k < steps; ++k) {
        long double sum = 0.0L;
        for (std::size_t i = 1; i <= std::min<std::size_t>(k, static_cast<std::size_t>(n)); ++i) {
            sum += c[i] * b[k - i];
        }
        b[k] = -sum / c[0];
        if (std::fabs(b[k]) > 1e300L) {  // rescale what is still read
            // The next term reads only the last n values, so scaling this window alone by one
            // common factor leaves the later ratios as they were.
            for (std::size_t i = k - std::min<std::size_t>(k, static_cast<std::size_t>(n)); i <= k; ++i) {
                b[i] *= 1e-300L;
            }
        }
        if (b[k] != 0.0L) {
            previous = ratio;
            ratio = b[k - 1] / b[k];
        }
    }
    estimate = static_cast<double>(ratio);
    // Two successive ratios must agree to about twelve digits. A conjugate pair or two opposite
    // roots at the smallest modulus keep the ratios from settling on a nonzero value.
    return ratio != 0.0L && std::isfinite(estimate) &&
           std::fabs(ratio - previous) <= 1e-12L * std::fabs(ratio);
}

// g(u) = E(u²) + u·O(u²)  ->  E(v)² - v·O(v)², whose roots are the squares of g's.
void graeffeStep(arb_poly_struct* g, slong n, slong precision, arb_poly_struct* even,
                 arb_poly_struct* odd, arb_poly_struct* square) {
    // The two halves are reused from step to step, so old coefficients have to go first. As an
    // example, u² - 3u + 2 has E = v + 2 and O = -3, and (v + 2)² - 9v = v² - 5v + 4 has the roots
    // 1 and 4, the squares of 1 and 2.
    arb_poly_zero(even);
    arb_poly_zero(odd);
    for (slong i = 0; i <= n; ++i) {
        arb_srcptr coefficient = arb_poly_get_coeff_ptr(g, i);
        if (coefficient != nullptr) {
            arb_poly_set_coeff_arb((i % 2 == 0) ? even : odd, i / 2, coefficient);
        }
    }
    arb_poly_mul(g, even, even, precision);
    arb_poly_mul(square, odd, odd, precision);
    arb_poly_shift_left(square, square, 1);
    arb_poly_sub(g, g, square, precision);
}

enum class PelletOutcome { proven, unproven, undecidable };

// Pellet, k = 1: |g_1|·R > |g_0| + sum over i >= 2 of |g_i|·R^i. Undecidable once the
// sums are not finite or have lost their accuracy: later steps only lose more.
PelletOutcome pelletTest(const arb_poly_struct* g, slong n, const arb_t radius, slong precision) {
    Ball power, left, right, term;
    arb_zero(right.value);
    arb_one(power.value);
    for (slong i = 0; i <= n; ++i) {
        arb_srcptr coefficient = arb_poly_get_coeff_ptr(g, i);
        if (coefficient != nullptr) {
            arb_abs(term.value, coefficient);
            arb_mul(term.value, term.value, power.value, precision);
            if (i == 1) {
                arb_set(left.value, term.value);
            } else {
                arb_add(right.value, right.value, term.value, precision);
            }
        }
        arb_mul(power.value, power.value, radius, precision);
    }
    // True only when the whole left ball lies above the whole right one, so rounding cannot fake a
    // proof. For v² - 5v + 4 and R = 2 the sides are 10 and 8, which proves one root in |v| < 2.
    if (arb_gt(left.value, right.value)) {
        return PelletOutcome::proven;
    }
    if (!arb_is_finite(left.value) || !arb_is_finite(right.value) ||
        arb_rel_accuracy_bits(left.value) < 8) {
        return PelletOutcome::undecidable;
    }
    return PelletOutcome::unproven;
}

// Whether Pellet's test proves one root in the disc of some radius, after up to 40
// Graeffe steps. The steps do not depend on the radius, so one sequence of them
// serves every radius still decidable; each radius is squared along with the roots.
bool pelletOneRootInSomeDisc(const fmpz_poly_t h, std::vector<Ball>& radii, slong precision,
                             const std::atomic<bool>* stop) {
    slong n = fmpz_poly_degree(h);
    BallPoly gHolder;
    BallPoly evenHolder;
    BallPoly oddHolder;
    BallPoly squareHolder;
    arb_poly_set_fmpz_poly(gHolder.value, h, precision);
    std::vector<bool> decidable(radii.size(), true);
    std::size_t left = radii.size();
    for (int step = 1; step <= 40 && left > 0 && !stopAsked(stop); ++step) {
        graeffeStep(gHolder.value, n, precision, evenHolder.value, oddHolder.value,
                    squareHolder.value);
        for (std::size_t j = 0; j < radii.size(); ++j) {
            if (!decidable[j]) {
                continue;
            }
            // Each radius must be squared exactly once per Graeffe step to stay in line with the
            // roots. With roots 0.5 and 0.8 and radius 0.625, three steps give about 0.004, 0.168
            // and 0.023: the gaps widen, which is what lets the test succeed later.
            arb_mul(radii[j].value, radii[j].value, radii[j].value, precision);
            PelletOutcome outcome = pelletTest(gHolder.value, n, radii[j].value, precision);
            if (outcome == PelletOutcome::proven) {
                return true;
            }
            if (outcome == PelletOutcome::undecidable) {
                decidable[j] = false;
                --left;
            }
        }
    }
    return false;
}

}  // namespace

int signAt(const fmpz_poly_t p, const arb_t at, slong precision) {
    Ball value;
    arb_fmpz_poly_evaluate_arb(value.value, p, at, precision);
    // A ball that contains 0 gives 0, and that includes a point that is exactly a root.
    return arb_is_positive(value.value) ? 1 : arb_is_negative(value.value) ? -1 : 0;
}

bool nearestRealRoot(const fmpz_poly_t h, slong precision, const std::atomic<bool>* stop,
                     RealRoot& root) {
    double estimate = 0.0;
    if (!estimateNearestRoot(h, estimate)) {
        return false;
    }
    Ball x, value, slope, step;
    Poly derivative;
    fmpz_poly_derivative(derivative.value, h);
    arb_set_d(x.value, estimate);
    for (int k = 0; k < 64; ++k) {
        arb_fmpz_poly_evaluate_arb(value.value, h, x.value, 2 * precision);
        arb_fmpz_poly_evaluate_arb(slope.value, derivative.value, x.value, 2 * precision);
        arb_div(step.value, value.value, slope.value, 2 * precision);
        arb_sub(x.value, x.value, step.value, 2 * precision);
        // Only the midpoint goes into the next step; otherwise the radius would be carried along
        // and grow. This gives up any error bound on x, which the sign change below replaces.
        arb_get_mid_arb(x.value, x.value);
    }
    // [a, b] = x·(1 -+ 2^-precision).
    Ball width;
    arb_mul_2exp_si(width.value, x.value, -precision);
    // For a negative x the width would be negative too and the two ends would swap places.
    arb_abs(width.value, width.value);
    arb_sub(root.low.value, x.value, width.value, 2 * precision);
    arb_add(root.high.value, x.value, width.value, 2 * precision);
    // Dropping the radii makes both ends exact numbers, so each sign belongs to one point and not
    // to a range of them.
    arb_get_mid_arb(root.low.value, root.low.value);
    arb_get_mid_arb(root.high.value, root.high.value);
    // So close to a root the terms of h nearly cancel, hence the higher working precision.
    int lowSign = signAt(h, root.low.value, 4 * precision);
    int highSign = signAt(h, root.high.value, 4 * precision);
    if (lowSign == 0 || highSign == 0 || lowSign == highSign) {
        return false;
    }
    // The root is filled in before the last test, so its contents count only when the function
    // returns true.
    arb_union(root.ball.value, root.low.value, root.high.value, 2 * precision);
    // rho = |x|·(1 + 2^-j) for j = 2, 4, ..., 24: discs from the widest to narrower ones.
    Ball modulus;
    arb_abs(modulus.value, x.value);
    // A wide disc leaves more room around the root found, a narrow one keeps out a second root of
    // nearly the same modulus. The narrowest is |x|·(1 + 2^-24), so the interval lies inside every
    // disc only when precision is above 24.
    std::vector<Ball> radii(12);
    for (std::size_t k = 0; k < radii.size(); ++k) {
        arb_mul_2exp_si(radii[k].value, modulus.value, -2 * static_cast<slong>(k + 1));
        arb_add(radii[k].value, radii[k].value, modulus.value, 2 * precision);
    }
    return pelletOneRootInSomeDisc(h, radii, 4 * precision + 2 * fmpz_poly_degree(h), stop);
}
