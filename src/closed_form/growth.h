// The growth that the closed form x1 = P/Q implies for a(n) = [t^n] x1, in ball
// arithmetic (Arb): every digit printed is certain.
//
// With Q in lowest terms and s the largest power such that Q(t) = H(t^s), the roots
// of Q nearest to 0 are the s-th roots of those of H nearest to 0, and the growth rate
// is lambda = |u0|^(-1/s), |u0| their modulus, printed wherever that modulus is
// certain (also when several roots share the circle). The period is the least p such
// that every root of Q on that circle is lambda^(-1) times a p-th root of unity, so
// that a(n)/lambda^n follows p classes: s for one real u0 > 0, 2s for one u0 < 0, and
// for any other circle s times the least p that the arguments of H's roots there
// allow, proven exactly (the p-th powers of those roots are one positive number: see
// growth.cpp), or for a conjugate pair proven impossible (no root of unity of the
// order that the degree allows fits), or left undecided and said so. For a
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
    // a(n)/lambda^n asymptotically periodic with this least period; 0 when none is
    // proven, and then nearestRoots says what is on the circle |t| = 1/lambda.
    std::int64_t period = 0;
    bool periodNone = false;  // proven: the circle's roots are not lambda^-1 times roots of unity
    std::string nearestRoots;    // "2 roots of modulus M, at arguments a*pi, b*pi"
    bool realAmongNearest = false;  // when several roots of H share the circle
    std::int64_t poleOrder = 0;  // their multiplicity; 0 for a polynomial
    // Empty when poleOrder > 1, and when H's nearest circle holds anything but one real root.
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
