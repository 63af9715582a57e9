#include "closed_form/root_isolation.h"

#include <acb_poly.h>
#include <arb.h>

#include <algorithm>
#include <vector>

#include "closed_form/arb_handles.h"
#include "runtime/stop_flag.h"

namespace {

// Durand-Kerner steps of one round: few enough that a round at a high precision
// stays short, between two looks at the stop request.
constexpr slong stepsPerRound = 8;

// The steps at one working precision before it is doubled: as many as the degree (at
// least 32, at most the precision's bits). Fewer would double the precision long
// before the steps from the first guesses converge, which at degree 200 cost some
// fifty times the time.
slong stepsAtPrecision(slong degree, slong working) {
    return std::min(std::max<slong>(degree, 32), working);
}

bool lessByMidpoint(const acb_struct* a, const acb_struct* b) {
    return arf_cmp(arb_midref(acb_realref(a)), arb_midref(acb_realref(b))) < 0;
}

// The isolated roots in the promised order, the real ones made exactly real and the
// lower of each pair the conjugate of the upper; false when the real ones are not
// proven real or the nonreal ones do not pair up, or a root is not accurate enough.
bool orderRoots(acb_ptr roots, acb_srcptr found, slong degree, const acb_poly_t poly,
                slong working, slong precision) {
    if (!acb_poly_validate_real_roots(found, poly, working)) {
        return false;
    }
    std::vector<const acb_struct*> real;
    std::vector<const acb_struct*> upper;
    slong lower = 0;
    for (slong i = 0; i < degree; ++i) {
        const acb_struct* root = found + i;
        if (acb_rel_accuracy_bits(root) < precision) {
            return false;
        }
        if (arb_contains_zero(acb_imagref(root))) {
            real.push_back(root);
        } else if (arb_is_positive(acb_imagref(root))) {
            upper.push_back(root);
        } else {
            ++lower;
        }
    }
    if (lower != static_cast<slong>(upper.size())) {
        return false;
    }
    std::sort(real.begin(), real.end(), lessByMidpoint);
    std::sort(upper.begin(), upper.end(), lessByMidpoint);
    slong at = 0;
    for (const acb_struct* root : real) {
        arb_set(acb_realref(roots + at), acb_realref(root));
        arb_zero(acb_imagref(roots + at));
        ++at;
    }
    for (const acb_struct* root : upper) {
        acb_set(roots + at, root);
        acb_conj(roots + at + 1, root);
        at += 2;
    }
    return true;
}

}  // namespace

bool isolateRoots(acb_ptr roots, const fmpz_poly_t p, slong precision,
                  const std::atomic<bool>* stop) {
    slong degree = fmpz_poly_degree(p);
    if (degree < 1) {
        return true;
    }
    ComplexBalls found(degree);
    ComplexBalls start(degree);
    ComplexPoly poly;
    bool first = true;
    for (slong working = 32;; working *= 2) {
        acb_poly_set_fmpz_poly(poly.value, p, working);
        for (slong steps = 0; steps < stepsAtPrecision(degree, working); steps += stepsPerRound) {
            slong isolated = _acb_poly_find_roots(found.value, poly.value->coeffs,
                                                  first ? nullptr : start.value, degree + 1,
                                                  stepsPerRound, working);
            first = false;
            if (stopAsked(stop)) {
                return false;
            }
            if (isolated == degree &&
                orderRoots(roots, found.value, degree, poly.value, working, precision)) {
                return true;
            }
            for (slong i = 0; i < degree; ++i) {
                acb_get_mid(start.value + i, found.value + i);
            }
        }
    }
}
