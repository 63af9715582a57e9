// Owners of FLINT and Arb values, cleared when they go out of scope.
#pragma once

#include <acb.h>
#include <acb_poly.h>
#include <arb.h>
#include <flint/fmpz_poly.h>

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

struct ComplexPoly {
    acb_poly_t value;
    ComplexPoly() { acb_poly_init(value); }
    ~ComplexPoly() { acb_poly_clear(value); }
    ComplexPoly(const ComplexPoly&) = delete;
    ComplexPoly& operator=(const ComplexPoly&) = delete;
};

// A vector of `length` complex balls.
struct ComplexBalls {
    acb_ptr value;
    slong length;
    explicit ComplexBalls(slong count) : value(_acb_vec_init(count)), length(count) {}
    ~ComplexBalls() { _acb_vec_clear(value, length); }
    ComplexBalls(const ComplexBalls&) = delete;
    ComplexBalls& operator=(const ComplexBalls&) = delete;
};
