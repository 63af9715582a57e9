// The growth that the closed form x1 = P/Q implies for a(n) = [t^n] x1, in ball
// arithmetic (Arb): every digit printed is certain.
//
// With Q in lowest terms and s the largest power such that Q(t) = H(t^s), the roots
// of Q nearest to 0 are the s-th roots of those of H nearest to 0. When H has one
// there, u0 (real), or a conjugate pair, the period (the number of roots of Q on that
// circle) is s or 2s, decided exactly by that structure; any other tie in modulus is
// not decided and reported as such. The growth rate is lambda = |u0|^(-1/s). For a
// simple real u0, a(n) ~ C_r·lambda^n along n = r mod s (mod 2s when u0 < 0), with
// C_r = -P_r(u0)·|u0|^(r/s) / (u0·H'(u0)), P = sum over r of t^r·P_r(t^s); C_r is
// exactly 0 when u0 is a root of P_r.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "closed_form/closed_form_records.h"

struct GrowthFigures {
    std::string growthRate;  // lambda to 30 significant digits; "0" for a polynomial
    std::int64_t period = 0;     // roots of Q on the circle |t| = 1/lambda
    std::int64_t poleOrder = 0;  // their multiplicity; 0 for a polynomial
    // Empty when poleOrder > 1, and when H's nearest roots are a conjugate pair.
    std::vector<std::string> leadingConstants;
};

// The figures of the closed form. False, with a message in *problem that is never
// empty, when no precision tried (up to 2^16 bits) tells the roots of Q nearest to 0
// apart in modulus or makes every figure certain to 30 digits; the message says which,
// and the growth rate and period when those were found. The stop request (null:
// never) is read between precisions and between the rounds of the root isolation;
// when it ends the work, the message is "the computation was stopped".
bool growthOfClosedForm(const RationalFunction& closedForm, GrowthFigures& figures,
                        std::string* problem, const std::atomic<bool>* stop = nullptr);

// "Growth rate: ...\nPeriod: ...\nLeading constant: ...\n", or the pole order.
std::string growthText(const GrowthFigures& figures);
