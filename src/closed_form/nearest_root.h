// The root nearest to 0 of a large integer polynomial H, when that one is real,
// simple and alone on its circle, without isolating every root.
#pragma once

#include <atomic>

#include <arb.h>
#include <flint/fmpz_poly.h>

#include "closed_form/arb_handles.h"

// An estimate from the ratios of the coefficients of 1/H (in floating point),
// Newton's steps in ball arithmetic, a sign change of H across a narrow interval
// [a, b] around it (so a root lies there), and Pellet's test after Graeffe's
// root-squaring steps: H has exactly one root, counted with multiplicity, in the disc
// |u| < rho with rho > max(|a|, |b|). Then that root is u0, simple, and every other
// root has modulus >= rho.
struct RealRoot {
    Ball low, high, ball;  // the interval and the ball that holds it
};

// u0 into root: root.ball holds the interval [root.low, root.high] across which H
// changes sign, about `precision` bits wide relative to u0. False when a step does
// not conclude.
bool nearestRealRoot(const fmpz_poly_t h, slong precision, const std::atomic<bool>* stop,
                     RealRoot& root);

// The sign of p at the point, 0 when it is not certain at this precision.
int signAt(const fmpz_poly_t p, const arb_t at, slong precision);
