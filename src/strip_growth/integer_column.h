// The growth rate certified past double precision: the column operator T applied
// exactly to a vector of 128-bit integers, and the Collatz–Wielandt bounds taken from
// the exact quotients.
//
// Theorem (Collatz–Wielandt). Let T be a nonnegative matrix and u a vector with
// every entry positive, and let λ be T's largest eigenvalue (its spectral radius).
// Then λ <= max_s (Tu)_s/u_s; and if T is irreducible, also min_s (Tu)_s/u_s <= λ.
// Proof. Put c = max_s (Tu)_s/u_s, so that Tu <= c·u entrywise, hence T^k·u <= c^k·u
// for every k, since T is nonnegative. u being positive, every entry of T^k is at most
// c^k·max u/min u, and ρ(T) = lim ||T^k||^(1/k) <= c. For the lower bound, T
// irreducible has (Perron–Frobenius) a left eigenvector w with every entry positive:
// wᵀT = λwᵀ. With d = min_s (Tu)_s/u_s, Tu >= d·u gives λ·wᵀu = wᵀTu >= d·wᵀu, and
// wᵀu > 0.
//
// Here T (or T^period) is the column operator restricted to the frontiers that carry
// the counts, those reachable from the empty one that reach it again: one class,
// irreducible, with nonnegative entries because every weight is positive, and its λ is
// the strip's growth rate (strip_growth.h). Where the class has period s > 1, T^s
// maps each of its s cyclic classes of frontiers into itself, irreducibly, with
// spectral radius λ^s: the theorem holds block by block, so for the least and the
// greatest quotient over all of them. The entries are integers (the weights are),
// so (Tu)_s is computed exactly from an integer u; a sum that would pass 128 bits is
// caught and no bound is given. The quotients are taken to 128 bits, rounded outward
// (down for the least, up for the greatest) in Arb's directed rounding, and split into
// a double and a tail rounded the same way, so the bounds hold whatever u is; the
// iterations before only choose a u close to the eigenvector.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "cell_transfer/cell_moves.h"
#include "cell_transfer/frontier_sets.h"
#include "runtime/standing_team.h"
#include "runtime/stop_flag.h"
#include "strip_growth/split_bounds.h"

// What the exact certificate gave.
enum class IntegerBoundsEnd {
    certified,  // *bounds hold λ^power
    overflow,   // a sum passed 128 bits: no bound
    stopped,    // the stop flag asked between two columns: no bound
};

// The Collatz–Wielandt bounds on λ^power from the integer vector nearest 2^100·v/max v
// (every entry at least 1), refined by at most maxSteps exact applications of
// T^power while its quotients' gap narrows, taken from the iterate of the narrowest
// gap. v positive, of the length of the plan's first row; the plan ranked. The
// same bits for every team: every sum is exact.
IntegerBoundsEnd integerGrowthBounds(const CellStrip& strip, const FrontierPlan& plan,
                                     const std::vector<double>& v, int power, int maxSteps,
                                     StandingTeam& team, const std::atomic<bool>* stop,
                                     SplitBounds* bounds);
