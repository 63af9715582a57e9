/*
 * Multiplies one factor per j up to width / 2; width 2 gives 0.5 + sqrt(1.25), about 1.618, and
 * width 1 gives 1.
 */
#include "support/kasteleyn.h"

#include <cmath>

namespace model {

long double kasteleynGrowthRate(int width) {
    const long double pi = 3.141592653589793238462643383279502884L;
    long double product = 1.0L;
    for (int j = 1; j <= width / 2; ++j) {
        long double a = std::cos(pi * static_cast<long double>(j) / static_cast<long double>(width + 1));
        product *= a + std::sqrt(1.0L + a * a);
    }
    return product;
}

}  // namespace model
