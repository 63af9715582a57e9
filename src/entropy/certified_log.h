// Logarithms and exponentials of intervals of doubles in ball arithmetic (Arb), the
// ends rounded outward to doubles: the entropy's figures from the growth rates'
// certified intervals, with every bound proven.
#pragma once

#include "strip_growth/split_bounds.h"

// low <= x <= high.
struct RealInterval {
    double low = 0;
    double high = 0;
};

// [log(low)/divisor, log(high)/divisor] rounded outward. 0 < low <= high, divisor >= 1.
RealInterval logPerDivisor(double low, double high, int divisor);
// The same from the ends with their tails: log(low + lowTail) and log(high + highTail).
RealInterval logPerDivisor(const SplitBounds& x, int divisor);

// (log a - log b)/divisor over a in [aLow, aHigh] and b in [bLow, bHigh], rounded
// outward: the lower end from aLow and bHigh, the upper from aHigh and bLow. Every
// end positive, divisor >= 1.
RealInterval logRatioPerDivisor(double aLow, double aHigh, double bLow, double bHigh, int divisor);
// The same from the ends with their tails.
RealInterval logRatioPerDivisor(const SplitBounds& a, const SplitBounds& b, int divisor);

// [exp(x.low), exp(x.high)] rounded outward.
RealInterval expOf(RealInterval x);
