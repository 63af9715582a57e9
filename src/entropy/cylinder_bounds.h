// The bounds on the entropy per cell h that the even cylinders prove: an upper bound,
// and a lower bound where a monomer is placed; and the decimal digits that all the
// numbers of an interval share.
//
// Theorem. Let every weight be positive and the transfer T_n across the width (rows
// of n cells, transfer_symmetry.h) be D·A with A symmetric and D a positive
// diagonal, so that B_n = D^(1/2)·A·D^(1/2) is real symmetric and similar to T_n
// (on the states where D is positive; the others add nothing to any count).
// Let m be even and at least the circumference traceFromCircumference gives, and Λ_m
// the growth rate of the weighted tilings of the cylinder of circumference m (its
// rows taken modulo m) as its length n grows. Then
//     h <= log(Λ_m)/m.
//
// Proof. (1) The cylinder counts the trace. A closed walk S_0 -> S_1 -> ... ->
// S_(m-1) -> S_0 of T_n chooses, row by row round the cylinder, the placements begun
// in that row (those begun in row m-1 reach row 0), and its weight is the product of
// theirs; the sum over the walks is trace(T_n^m). Every walk is a tiling of the
// cylinder of circumference m and length n. Conversely a tiling gives exactly one
// walk when no cell set of the cylinder comes from two (plane placement, first row)
// pairs. That holds when m > e, e the most rows a placement spans: a placement of
// e' <= e rows covers the rows r, r+1, ..., r+e'-1 modulo m, an arc shorter than the
// cylinder with one first row r, and its cells in them are those of one shape;
// distinct plane placements are distinct shapes. Then the cylinder's weighted count,
// which counts each cell set once with the weight of the tiles giving it, is
// trace(T_n^m). It need not be for m <= e: on circumference 2 the vertical domino
// begun in row 0 and the one begun in row 1 cover the same two cells, counted twice
// by the trace and once by the cylinder (monomer-dimers, n = 1, 2, 3: traces 3, 12,
// 47, cylinders 2, 7, 22, and log(Λ_2)/2 is below h).
// (2) trace(T_n^m) = trace(B_n^m) = Σ β_i^m over the eigenvalues β_i of B_n, real
// because B_n is symmetric; m is even, so every term is >= 0 and the sum is at least
// ρ(B_n)^m. The empty state e0 is a unit vector, so the weighted count of the W × n
// rectangle is Z(W, n) = e0ᵀ·B_n^W·e0 <= ρ(B_n)^W, and so
//     log Z(W, n)/(W·n) <= log ρ(B_n)/n <= log trace(T_n^m)/(m·n).
// (3) h = sup over W, n of log Z(W, n)/(W·n) (entropy_table.h). Given ε > 0 take W,
// n0 with log Z(W, n0)/(W·n0) > h - ε; Z(W, j·n0) >= Z(W, n0)^j, so the left side
// above stays past h - ε at every n = j·n0, and the cylinder's counts, of growth
// rate Λ_m, give h - ε <= log(Λ_m)/m. The logarithm of Λ_m's certified high end is
// taken in ball arithmetic (Arb) and rounded up: the bound printed is proven.
//
// Theorem (the cylinders' lower bound). Under the same conditions let a placement of
// one cell (a monomer) have positive weight, and let m < m' be even and at least the
// trace's circumference. Then
//     h >= (log Λ_m' - log Λ_m)/(m' - m).
// Proof. The monomers fill what a state S leaves of a row, so every state S with
// D(S) > 0 steps to the empty state e0 and is reached from it in one step: B_n is
// irreducible on those states, and its largest eigenvalue ρ(B_n) is the growth
// lim_W Z(W, n)^(1/W) of the rectangles of length n, at most exp(n·h) because h is
// the supremum of log Z(W, n)/(W·n). With m' = m + 2p, every β_i^m >= 0 and
// β_i^(2p) <= ρ(B_n)^(2p), so
//     trace(B_n^m') = Σ β_i^m·β_i^(2p) <= ρ(B_n)^(2p)·trace(B_n^m),
// and, the traces being the cylinders' counts, h >= log(cyl(m', n)/cyl(m, n))/(2p·n)
// for every n. Along the lengths n that both cylinders' periods divide,
// cyl(m, n)^(1/n) -> Λ_m, and the bound tends to the one above; it is taken from
// Λ_m''s low end and Λ_m's high end in ball arithmetic, rounded down.
#pragma once

#include <string>
#include <vector>

#include "entropy/transfer_symmetry.h"
#include "entropy/width_growth.h"
#include "tiles/placements.h"

struct EntropyUpperBound {
    bool present = false;
    double value = 0;       // h <= value
    int circumference = 0;  // the even cylinder whose growth rate gives it
    // When not present: which condition fails and why no bound is taken; where no
    // even cylinder from the trace's circumference on was computed, the least such
    // circumference goes to neededCircumference (else 0).
    std::string absence;
    int neededCircumference = 0;
};

// The most rows a placement of nonzero weight spans across the width, at least 1.
int placementRows(const std::vector<Placement>& placements);

// The circumference from which a cylinder's weighted count is trace(T_n^m), as
// above: e + 1 for placements spanning e >= 2 rows, 1 when every placement (of
// nonzero weight) lies in one row.
int traceFromCircumference(const std::vector<Placement>& placements);

// The least of log(Λ_m)/m, rounded up, over the even m >= traceFrom whose cylinder
// is present in `rows`, when the transfer is symmetric; else the absence says why.
// Every weight is taken to be positive (the table refuses others).
EntropyUpperBound entropyUpperBound(const std::vector<EntropyRow>& rows,
                                    const TransferSymmetry& symmetry, int traceFrom);

// Whether a placement of one cell has positive weight.
bool monomerPlaced(const std::vector<Placement>& placements);

// The best of the cylinders' lower bounds, as above.
struct CylinderLowerBound {
    bool present = false;        // false: not symmetric, no monomer, or fewer than two cylinders
    double value = 0;            // h >= value
    int circumference = 0;       // m', from its growth rate's low end
    int belowCircumference = 0;  // m, from its high end
};

// The greatest (log Λ_m' - log Λ_m)/(m' - m), rounded down, over the even m < m' from
// traceFrom on whose cylinders are present in `rows`, when `symmetry` holds and a
// monomer is placed.
CylinderLowerBound cylinderLowerBound(const std::vector<EntropyRow>& rows,
                                      const TransferSymmetry& symmetry, int traceFrom,
                                      bool monomer);

// The count of leading decimal digits, from the first nonzero one, that every number
// from `low` to `high` shares, given as decimals rounded down and up (signedDecimal):
// 0 when their signs or their decimal points differ, or when they share none past
// the point.
int certainDigits(const std::string& low, const std::string& high);
