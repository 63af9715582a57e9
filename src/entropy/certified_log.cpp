#include "entropy/certified_log.h"

#include <arb.h>

#include "closed_form/arb_handles.h"

namespace {

// Bits of the balls: far more than the doubles' 53, so that rounding the ends to
// doubles is all that widens them.
constexpr slong ballBits = 128;

double lowerEnd(const arb_t ball) {
    BallFloat end;
    arb_get_lbound_arf(end.value, ball, ballBits);
    return arf_get_d(end.value, ARF_RND_FLOOR);
}

double upperEnd(const arb_t ball) {
    BallFloat end;
    arb_get_ubound_arf(end.value, ball, ballBits);
    return arf_get_d(end.value, ARF_RND_CEIL);
}

// (log a - log b)/divisor as a ball; b = 0 stands for no second term.
void logBall(arb_t out, double a, double b, int divisor) {
    arb_set_d(out, a);
    arb_log(out, out, ballBits);
    if (b != 0) {
        Ball second;
        arb_set_d(second.value, b);
        arb_log(second.value, second.value, ballBits);
        arb_sub(out, out, second.value, ballBits);
    }
    arb_div_si(out, out, divisor, ballBits);
}

}  // namespace

RealInterval logPerDivisor(double low, double high, int divisor) {
    Ball lower, upper;
    logBall(lower.value, low, 0, divisor);
    logBall(upper.value, high, 0, divisor);
    return {lowerEnd(lower.value), upperEnd(upper.value)};
}

RealInterval logRatioPerDivisor(double aLow, double aHigh, double bLow, double bHigh, int divisor) {
    Ball lower, upper;
    logBall(lower.value, aLow, bHigh, divisor);
    logBall(upper.value, aHigh, bLow, divisor);
    return {lowerEnd(lower.value), upperEnd(upper.value)};
}

RealInterval expOf(RealInterval x) {
    Ball lower, upper;
    arb_set_d(lower.value, x.low);
    arb_exp(lower.value, lower.value, ballBits);
    arb_set_d(upper.value, x.high);
    arb_exp(upper.value, upper.value, ballBits);
    return {lowerEnd(lower.value), upperEnd(upper.value)};
}
