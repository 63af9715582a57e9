// Owners of FLINT and Arb values, cleared when they go out of scope.
#pragma once

#include <acb.h>
#include <acb_poly.h>
#include <arb.h>
#include <arf.h>
#include <arb_poly.h>
#include <flint/flint.h>
#include <flint/fmpq.h>
#include <flint/fmpq_poly.h>
#include <flint/fmpz_poly.h>
#include <flint/fmpz_poly_factor.h>

// How each kind of value is initialised and cleared.
inline void initialiseValue(fmpz_poly_struct* value) { fmpz_poly_init(value); }
inline void clearValue(fmpz_poly_struct* value) { fmpz_poly_clear(value); }
inline void initialiseValue(fmpz_poly_factor_struct* value) { fmpz_poly_factor_init(value); }
inline void clearValue(fmpz_poly_factor_struct* value) { fmpz_poly_factor_clear(value); }
inline void initialiseValue(arf_struct* value) { arf_init(value); }
inline void clearValue(arf_struct* value) { arf_clear(value); }
inline void initialiseValue(arb_struct* value) { arb_init(value); }
inline void clearValue(arb_struct* value) { arb_clear(value); }
inline void initialiseValue(acb_struct* value) { acb_init(value); }
inline void clearValue(acb_struct* value) { acb_clear(value); }
inline void initialiseValue(arb_poly_struct* value) { arb_poly_init(value); }
inline void clearValue(arb_poly_struct* value) { arb_poly_clear(value); }
inline void initialiseValue(acb_poly_struct* value) { acb_poly_init(value); }
inline void clearValue(acb_poly_struct* value) { acb_poly_clear(value); }
inline void initialiseValue(fmpq_poly_struct* value) { fmpq_poly_init(value); }
inline void clearValue(fmpq_poly_struct* value) { fmpq_poly_clear(value); }
inline void initialiseValue(fmpq* value) { fmpq_init(value); }
inline void clearValue(fmpq* value) { fmpq_clear(value); }

// One value, held as FLINT's own types hold it (an array of one), so that `value`
// goes wherever an fmpz_poly_t, arb_t, ... goes.
template <class Struct>
struct FlintValue {
    Struct value[1];
    FlintValue() { initialiseValue(value); }
    ~FlintValue() { clearValue(value); }
    FlintValue(const FlintValue&) = delete;
    FlintValue& operator=(const FlintValue&) = delete;
};

using Poly = FlintValue<fmpz_poly_struct>;
using PolyFactors = FlintValue<fmpz_poly_factor_struct>;  // factors with multiplicities
using BallFloat = FlintValue<arf_struct>;  // an Arb float: a ball's midpoint or end
using Ball = FlintValue<arb_struct>;
using ComplexBall = FlintValue<acb_struct>;
using BallPoly = FlintValue<arb_poly_struct>;
using ComplexPoly = FlintValue<acb_poly_struct>;
using FractionPoly = FlintValue<fmpq_poly_struct>;  // rational coefficients
using Fraction = FlintValue<fmpq>;

// `length` complex balls in one block, as Arb's root finders fill them.
struct ComplexBalls {
    acb_ptr value;
    slong length;
    explicit ComplexBalls(slong count) : value(_acb_vec_init(count)), length(count) {}
    ~ComplexBalls() { _acb_vec_clear(value, length); }
    ComplexBalls(const ComplexBalls&) = delete;
    ComplexBalls& operator=(const ComplexBalls&) = delete;
};

// FLINT keeps the integers it frees in caches of the thread that freed them, and a
// thread's end does not give them back. A computation that may run on a thread it does
// not own (a caller's, Python's) holds one of these before any value of its own: when
// it returns, none of its values left, the thread's caches go.
struct FlintThreadCaches {
    FlintThreadCaches() = default;
    ~FlintThreadCaches() { flint_cleanup(); }
    FlintThreadCaches(const FlintThreadCaches&) = delete;
    FlintThreadCaches& operator=(const FlintThreadCaches&) = delete;
};
