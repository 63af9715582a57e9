// Every root of a squarefree integer polynomial, isolated in ball arithmetic (Arb) in
// short rounds that a stop request can end between them.
#pragma once

#include <atomic>

#include <acb.h>
#include <flint/fmpz_poly.h>

// The deg p roots of p (squarefree, p(0) != 0) into roots, each ball holding exactly
// one root and accurate to at least `precision` relative bits: first the real roots,
// exactly real, by ascending midpoint; then the others in conjugate pairs, the one
// above the axis first. Found by a few Durand-Kerner steps at a time, from a low
// working precision doubled while the roots are not isolated or not accurate
// enough; between two rounds the stop request (null: never) is read, and false
// returned with the roots unfinished when a stop is asked.
bool isolateRoots(acb_ptr roots, const fmpz_poly_t p, slong precision,
                  const std::atomic<bool>* stop = nullptr);
