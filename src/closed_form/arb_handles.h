// Owners of FLINT and Arb values, cleared when they go out of scope.
#pragma once

#include <acb.h>
#include <arb.h>
#include <arb_poly.h>
#include <flint/fmpz_poly.h>
#include <flint/fmpz_poly_factor.h>

struct Poly {
    fmpz_poly_t value;
    Poly() { fmpz_poly_init(value); }
    ~Poly() { fmpz_poly_clear(value); }
    Poly(const Poly&) = delete;
    Poly& operator=(const Poly&) = delete;
};

struct Ball {
    arb_t value;
    Ball() { arb_init(value); }
    ~Ball() { arb_clear(value); }
    Ball(const Ball&) = delete;
    Ball& operator=(const Ball&) = delete;
};

struct ComplexBall {
    acb_t value;
    ComplexBall() { acb_init(value); }
    ~ComplexBall() { acb_clear(value); }
    ComplexBall(const ComplexBall&) = delete;
    ComplexBall& operator=(const ComplexBall&) = delete;
};

struct BallPoly {
    arb_poly_t value;
    BallPoly() { arb_poly_init(value); }
    ~BallPoly() { arb_poly_clear(value); }
    BallPoly(const BallPoly&) = delete;
    BallPoly& operator=(const BallPoly&) = delete;
};

// A polynomial's factors with their multiplicities.
struct PolyFactors {
    fmpz_poly_factor_t value;
    PolyFactors() { fmpz_poly_factor_init(value); }
    ~PolyFactors() { fmpz_poly_factor_clear(value); }
    PolyFactors(const PolyFactors&) = delete;
    PolyFactors& operator=(const PolyFactors&) = delete;
};

// `length` complex balls in one block, as Arb's root finders fill them.
struct ComplexBalls {
    acb_ptr value;
    slong length;
    explicit ComplexBalls(slong count) : value(_acb_vec_init(count)), length(count) {}
    ~ComplexBalls() { _acb_vec_clear(value, length); }
    ComplexBalls(const ComplexBalls&) = delete;
    ComplexBalls& operator=(const ComplexBalls&) = delete;
};
