// One component of the next solution vector: the row's starting sum (the constant 1
// in the first equation, zero elsewhere) plus, entry by entry in ascending column
// order, the product of the current component at the entry's column with the entry's
// coefficient.
//
// The result, its bits and the accounting are those of forming, for every entry,
//     product = multiplyPolynomials(component, coefficient)
//     sum     = addPolynomials(sum, product)
// with the Terms of every product and every superseded sum still counted in
// usedMemory; a row without entries gets addPolynomials(startingSum, zero). Compact
// exponent ranges take a dense path that does the same double operations in the
// same order without building the lists; the others run the list arithmetic itself.
//
// With a degree limit (truncationOrder >= 0) every product and every sum leaves out
// the terms of degree above it, and only the Terms so formed are counted.
//
// Safe to run for different rows on several threads at once: the scratch is per
// thread and the Terms go to the thread's memoryAccount.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "iteration/kernel_matrix.h"
#include "iteration/packed.h"
#include "iteration/unknown_order.h"
#include "system/installed_system.h"

class StandingTeam;
struct VectorSlot;

// Lays out the matrix whose first row is `rows` in the given order (of as many
// unknowns as the matrix has rows), the rows of part m on the team's member m when the
// order has a part for each of its several members; or in the file's order.
KernelMatrix buildKernelMatrix(const MatrixRow* rows, const UnknownOrder& order,
                               StandingTeam& team);

// The entry's coefficient as a new Term list in its original order; the caller gives
// it back with releaseTerms.
Polynomial coefficientAsList(const KernelMatrix& matrix, const KernelEntry& entry);

// Computes the component of the given row from the current vector's slots (an array,
// by position) into *result, its dense coefficients in the arena, adding the Terms
// formed to memoryAccount(). The constant Term is the starting sum of the first
// equation; maxDegree is the degree limit (noDegreeLimit for none). Returns the row's
// work: a count that grows with the products' terms and the entries, the same on
// every run.
std::int64_t computeComponent(const KernelMatrix& matrix, std::size_t row,
                              const VectorSlot* current, Polynomial constantOne,
                              std::int64_t maxDegree, DenseArena& arena,
                              PackedPolynomial& result);
