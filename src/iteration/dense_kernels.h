// The inner loops of the iteration over dense coefficient arrays, in which 0.0 marks
// an exponent without a Term. Each slot gets the double operations of the term-list
// arithmetic in their order: vector instructions only put several slots side by
// side, so results are the same bits on every machine. A value that is zero or NaN
// after a sum is the Term that the sum drops, and is stored as 0.0.
//
// The loops are built for generic x86-64 and for AVX2, the choice made when the
// program starts; elsewhere they are built once for the target.
#pragma once

#include <cstddef>
#include <cstdint>

// sum[i*step] = sum[i*step] + x[i]*c for i < n, dropping zero and NaN results.
// Returns the change in the number of nonzero slots of sum.
std::int64_t multiplyAddChecked(double* sum, const double* x, std::size_t n, double c);
std::int64_t multiplyAddCheckedStrided(double* sum, std::size_t step, const double* x,
                                       std::size_t n, double c);

// sum[i] = sum[i] + x[i]*c for i < n, with no test.
void multiplyAdd(double* sum, const double* x, std::size_t n, double c);

// sum[i] = sum[i] + (x[i]*c + y[i]*d) for i < n, with no test: the sum of a
// two-term product's contributions, y's first.
void multiplyAddPair(double* sum, const double* x, double c, const double* y, double d,
                     std::size_t n);

// sum[i] = sum[i] + product[i] for i < n, with no test, and clears product.
void addProduct(double* sum, double* product, std::size_t n);

// product[i*step] = x[i]*c + product[i*step] for i < n, with no test.
void multiplyAccumulate(double* product, std::size_t step, const double* x, std::size_t n,
                        double c);

// sum[i] = sum[i] + product[i] for i < n, dropping zero and NaN results, and clears
// product. Returns the change in the number of nonzero slots of sum; adds the number
// of nonzero slots of product to *productTerms.
std::int64_t addProductChecked(double* sum, double* product, std::size_t n,
                               std::int64_t* productTerms);

// The number of slots that are not zero.
std::int64_t countNonzero(const double* values, std::size_t n);

// Whether no slot holds a negative value (or a NaN).
bool noneNegative(const double* values, std::size_t n);
