// Bounds of a positive number as sums of two doubles, which carry them past the
// doubles' 53 bits: low + lowTail <= x <= high + highTail as real sums, low the
// double at or below the lower bound and high the one at or above the upper, so
// that lowTail >= 0 >= highTail.
#pragma once

struct SplitBounds {
    double low = 0;
    double lowTail = 0;
    double high = 0;
    double highTail = 0;
};
