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

// head + tail as a ball.
void setSum(arb_t out, double head, double tail) {
    arb_set_d(out, head);
    if (tail != 0) {
        Ball rest;
        arb_set_d(rest.value, tail);
        arb_add(out, out, rest.value, ballBits);
    }
}

// (log a - log b)/divisor as a ball, a = aHead + aTail and b = bHead + bTail; bHead =
// 0 stands for no second term.
void logBall(arb_t out, double aHead, double aTail, double bHead, double bTail, int divisor) {
    setSum(out, aHead, aTail);
    arb_log(out, out, ballBits);
    if (bHead != 0) {
        Ball second;
        setSum(second.value, bHead, bTail);
        arb_log(second.value, second.value, ballBits);
        arb_sub(out, out, second.value, ballBits);
    }
    arb_div_si(out, out, divisor, ballBits);
}

}  // namespace

RealInterval logPerDivisor(double low, double high, int divisor) {
    return logPerDivisor(SplitBounds{low, 0, high, 0}, divisor);
}

RealInterval logPerDivisor(const SplitBounds& x, int divisor) {
    Ball lower, upper;
    logBall(lower.value, x.low, x.lowTail, 0, 0, divisor);
    logBall(upper.value, x.high, x.highTail, 0, 0, divisor);
    return {lowerEnd(lower.value), upperEnd(upper.value)};
}

RealInterval logRatioPerDivisor(double aLow, double aHigh, double bLow, double bHigh, int divisor) {
    return logRatioPerDivisor(SplitBounds{aLow, 0, aHigh, 0}, SplitBounds{bLow, 0, bHigh, 0},
                              divisor);
}

RealInterval logRatioPerDivisor(const SplitBounds& a, const SplitBounds& b, int divisor) {
    Ball lower, upper;
    logBall(lower.value, a.low, a.lowTail, b.high, b.highTail, divisor);
    logBall(upper.value, a.high, a.highTail, b.low, b.lowTail, divisor);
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
