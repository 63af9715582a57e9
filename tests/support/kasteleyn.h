// The growth rate of the domino tilings of the width-m strip from Kasteleyn's product
// formula, independent of any transfer system: T(m, n) is the product over
// j <= ceil(m/2), k <= ceil(n/2) of 4cos²(πj/(m+1)) + 4cos²(πk/(n+1)); the sum over k
// tends to an integral as n grows, and T(m, n)^(1/n) tends to the product over
// j <= floor(m/2) of a_j + sqrt(1 + a_j²), a_j = cos(πj/(m+1)).
#pragma once

namespace model {

long double kasteleynGrowthRate(int width);

}  // namespace model
