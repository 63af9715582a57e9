#include "closed_form/growth.h"

#include <acb.h>
#include <acb_poly.h>
#include <arb.h>
#include <arb_fmpz_poly.h>
#include <flint/fmpz_poly.h>
#include <flint/fmpz_poly_factor.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "closed_form/arb_handles.h"
#include "closed_form/nearest_root.h"
#include "closed_form/root_isolation.h"
#include "runtime/stop_flag.h"

namespace {

// Significant digits printed, and the bits of relative accuracy that make them certain
// with room to spare.
constexpr slong printedDigits = 30;
constexpr slong neededBits = 112;
constexpr slong largestPrecision = 1 << 16;

std::string ballText(const arb_t x) {
    char* text = arb_get_str(x, printedDigits, ARB_STR_NO_RADIUS);
    std::string result(text);
    flint_free(text);
    return result;
}

// The coefficients of index r, r + s, r + 2s, ... of the given polynomial.
void everySth(fmpz_poly_t target, const std::vector<mpz_class>& coefficients, std::size_t r,
              std::size_t s) {
    fmpz_poly_zero(target);
    for (std::size_t i = r, j = 0; i < coefficients.size(); i += s, ++j) {
        fmpz_poly_set_coeff_mpz(target, static_cast<slong>(j), coefficients[i].get_mpz_t());
    }
}

std::size_t exponentGcd(const std::vector<mpz_class>& q) {
    std::size_t g = 0;
    for (std::size_t i = 1; i < q.size(); ++i) {
        if (q[i] != 0) {
            std::size_t a = g;
            std::size_t b = i;
            while (b != 0) {
                std::size_t rest = a % b;
                a = b;
                b = rest;
            }
            g = a;
        }
    }
    return g == 0 ? 1 : g;
}

// The roots of H, each with its squarefree factor and multiplicity.
struct Roots {
    std::vector<std::unique_ptr<ComplexBall>> balls;
    std::vector<std::size_t> factor;
    std::vector<slong> multiplicity;
};

// False when the stop request ended the isolation.
bool findRoots(const fmpz_poly_factor_t factors, slong precision, const std::atomic<bool>* stop,
               Roots& roots) {
    roots = {};
    for (slong f = 0; f < factors->num; ++f) {
        slong degree = fmpz_poly_degree(factors->p + f);
        if (degree < 1) {
            continue;
        }
        ComplexBalls found(degree);
        if (!isolateRoots(found.value, factors->p + f, precision, stop)) {
            return false;
        }
        for (slong i = 0; i < degree; ++i) {
            auto ball = std::make_unique<ComplexBall>();
            acb_set(ball->value, found.value + i);
            roots.balls.push_back(std::move(ball));
            roots.factor.push_back(static_cast<std::size_t>(f));
            roots.multiplicity.push_back(factors->exp[f]);
        }
    }
    return true;
}

enum class Circle { decided, undecided };

// The root of least modulus (its index) and whether its conjugate is the only other
// root on its circle; undecided while another root's modulus is not certainly larger.
Circle nearestRoots(const Roots& roots, slong precision, std::size_t& nearest, bool& pair) {
    std::size_t count = roots.balls.size();
    std::vector<std::unique_ptr<Ball>> moduli;
    for (std::size_t i = 0; i < count; ++i) {
        moduli.push_back(std::make_unique<Ball>());
        acb_abs(moduli[i]->value, roots.balls[i]->value, precision);
    }
    nearest = 0;
    for (std::size_t i = 1; i < count; ++i) {
        if (arf_cmp(arb_midref(moduli[i]->value), arb_midref(moduli[nearest]->value)) < 0) {
            nearest = i;
        }
    }
    // Arb gives the real roots exactly real and the others in conjugate pairs, the
    // one above the axis first.
    const acb_struct* root = roots.balls[nearest]->value;
    pair = !arb_is_zero(acb_imagref(root));
    for (std::size_t i = 0; i < count; ++i) {
        if (i == nearest) {
            continue;
        }
        bool conjugate = pair && roots.factor[i] == roots.factor[nearest] &&
                         arb_overlaps(acb_realref(roots.balls[i]->value), acb_realref(root)) &&
                         !arb_is_zero(acb_imagref(roots.balls[i]->value)) &&
                         arb_is_positive(acb_imagref(roots.balls[i]->value)) !=
                             arb_is_positive(acb_imagref(root)) &&
                         (i + 1 == nearest || nearest + 1 == i);
        if (conjugate) {
            continue;
        }
        if (!arb_lt(moduli[nearest]->value, moduli[i]->value)) {
            return Circle::undecided;
        }
    }
    return Circle::decided;
}

// -P_r(u0)·|u0|^(r/s) / (u0·H'(u0)), the constant of a(n)/lambda^n along n = r mod s.
void classConstant(arb_t constant, const fmpz_poly_t pr, const fmpz_poly_t h, const arb_t u0,
                   const arb_t modulusPower, slong precision) {
    Ball value, slope, denominator;
    arb_fmpz_poly_evaluate_arb(value.value, pr, u0, precision);
    Poly derivative;
    fmpz_poly_derivative(derivative.value, h);
    arb_fmpz_poly_evaluate_arb(slope.value, derivative.value, u0, precision);
    arb_mul(denominator.value, slope.value, u0, precision);
    arb_div(constant, value.value, denominator.value, precision);
    arb_neg(constant, constant);
    arb_mul(constant, constant, modulusPower, precision);
}

// The leading constants class by class: C_r, and for u0 < 0 the -C_r of the classes
// r + s, as the sign turns with every step of s.
struct ClassConstants {
    std::vector<std::string> constants;
    std::vector<std::string> negated;
};

void addZeroClass(ClassConstants& classes) {
    classes.constants.emplace_back("0");
    classes.negated.emplace_back("0");
}

// C_r of the class r added to the lists; whether it has the printed digits certain.
bool addClass(ClassConstants& classes, const fmpz_poly_t pr, const fmpz_poly_t h,
              const arb_t u0, const arb_t rootModulus, std::size_t r, slong precision) {
    Ball power, constant;
    arb_pow_ui(power.value, rootModulus, r, precision);
    classConstant(constant.value, pr, h, u0, power.value, precision);
    classes.constants.push_back(ballText(constant.value));
    arb_neg(constant.value, constant.value);
    classes.negated.push_back(ballText(constant.value));
    return arb_rel_accuracy_bits(constant.value) >= neededBits;
}

std::vector<std::string> leadingConstants(ClassConstants classes, bool negative) {
    if (negative) {
        classes.constants.insert(classes.constants.end(), classes.negated.begin(),
                                 classes.negated.end());
    }
    return std::move(classes.constants);
}

// Whether u0, a root of the squarefree factor f, is a root of p: of gcd(p, f), whose
// roots are roots of f, isolated from each other; false also when the stop request
// ended the isolation.
bool isRootOf(const fmpz_poly_t p, const fmpz_poly_t f, const acb_t u0, slong precision,
              const std::atomic<bool>* stop) {
    if (fmpz_poly_is_zero(p)) {
        return true;
    }
    Poly g;
    fmpz_poly_gcd(g.value, p, f);
    slong degree = fmpz_poly_degree(g.value);
    if (degree < 1) {
        return false;
    }
    ComplexBalls rootsOfG(degree);
    acb_ptr roots = rootsOfG.value;
    slong fDegree = fmpz_poly_degree(f);
    ComplexBalls rootsOfF(fDegree);
    acb_ptr all = rootsOfF.value;
    bool isolated = isolateRoots(roots, g.value, precision, stop) &&
                    isolateRoots(all, f, precision, stop);
    bool found = false;
    for (slong i = 0; isolated && i < degree && !found; ++i) {
        // The root of f that this root of g is: the one ball of f's roots it meets.
        slong meets = 0;
        bool meetsU0 = false;
        for (slong j = 0; j < fDegree; ++j) {
            if (acb_overlaps(roots + i, all + j)) {
                ++meets;
                meetsU0 = meetsU0 || acb_overlaps(all + j, u0);
            }
        }
        found = meets == 1 && meetsU0 && acb_overlaps(roots + i, u0);
    }
    return found;
}

// The figures at one precision, and what kept them from being the answer: the nearest
// roots not told apart, or the first figure short of printedDigits certain digits.
struct Attempt {
    bool undecided = false;
    bool rateUncertain = false;
    std::string uncertain;  // "the growth rate", "the leading constant of n = 1 mod 2", ...
    GrowthFigures figures;
};

// The name of the constant of the class r among `classes` in the report's words.
std::string constantName(std::size_t r, std::size_t classes) {
    return classes == 1 ? std::string("the leading constant")
                        : "the leading constant of n = " + std::to_string(r) + " mod " +
                              std::to_string(classes);
}

// The attempt at one precision; unfinished (and to be thrown away) when the stop
// request ended it.
Attempt attemptAt(const RationalFunction& form, const fmpz_poly_t h,
                  const fmpz_poly_factor_t factors, std::size_t s, slong precision,
                  const std::atomic<bool>* stop) {
    Attempt attempt;
    Roots roots;
    if (!findRoots(factors, precision, stop, roots)) {
        attempt.undecided = true;
        return attempt;
    }
    std::size_t nearest = 0;
    bool pair = false;
    attempt.undecided = nearestRoots(roots, precision, nearest, pair) == Circle::undecided;
    if (attempt.undecided) {
        return attempt;
    }
    const acb_struct* root = roots.balls[nearest]->value;
    GrowthFigures& figures = attempt.figures;
    figures.period = static_cast<std::int64_t>(s) * (pair ? 2 : 1);
    figures.poleOrder = roots.multiplicity[nearest];
    Ball modulus, lambda, rootModulus;
    acb_abs(modulus.value, root, precision);
    arb_root_ui(rootModulus.value, modulus.value, s, precision);  // |z0|
    arb_inv(lambda.value, rootModulus.value, precision);
    attempt.rateUncertain = arb_rel_accuracy_bits(lambda.value) < neededBits;
    if (attempt.rateUncertain) {
        attempt.uncertain = "the growth rate";
    }
    figures.growthRate = ballText(lambda.value);
    if (figures.poleOrder > 1 || pair) {
        return attempt;
    }
    const arb_struct* u0 = acb_realref(root);
    const fmpz_poly_struct* f = factors->p + roots.factor[nearest];
    bool negative = arb_is_negative(u0);
    ClassConstants classes;
    for (std::size_t r = 0; r < s; ++r) {
        Poly pr;
        everySth(pr.value, form.numerator, r, s);
        if (isRootOf(pr.value, f, root, precision, stop)) {
            addZeroClass(classes);
            continue;
        }
        bool certain = addClass(classes, pr.value, h, u0, rootModulus.value, r, precision);
        if (!certain && attempt.uncertain.empty()) {
            attempt.uncertain = constantName(r, negative ? 2 * s : s);
        }
    }
    figures.leadingConstants = leadingConstants(std::move(classes), negative);
    return attempt;
}

// What the last attempt found, when no precision gave every figure certain.
std::string failureText(const Attempt& attempt) {
    if (attempt.undecided) {
        return "the roots of Q nearest to 0 could not be told apart in modulus";
    }
    std::string reach = " could not be made certain to " + std::to_string(printedDigits) +
                        " digits at up to " + std::to_string(largestPrecision) + " bits";
    if (attempt.rateUncertain) {
        return attempt.uncertain + reach;
    }
    return "the growth rate is " + attempt.figures.growthRate + " with period " +
           std::to_string(attempt.figures.period) + ", but " + attempt.uncertain + reach;
}

// Whether the simple root in root's interval is one of p.
int isRootInInterval(const fmpz_poly_t p, const fmpz_poly_t h, const RealRoot& root,
                     slong precision) {
    if (fmpz_poly_is_zero(p)) {
        return 1;
    }
    Poly g;
    fmpz_poly_gcd(g.value, p, h);
    if (fmpz_poly_degree(g.value) < 1) {
        return 0;
    }
    int low = signAt(g.value, root.low.value, 4 * precision);
    int high = signAt(g.value, root.high.value, 4 * precision);
    if (low == 0 || high == 0) {
        return -1;  // undecided at this precision
    }
    return low != high ? 1 : 0;
}

bool fastFigures(const RationalFunction& form, const fmpz_poly_t h, std::size_t s,
                 slong precision, const std::atomic<bool>* stop, GrowthFigures& figures) {
    RealRoot root;
    if (!nearestRealRoot(h, precision, stop, root)) {
        return false;
    }
    const arb_struct* u0 = root.ball.value;
    Ball modulus, rootModulus, lambda;
    arb_abs(modulus.value, u0);
    arb_root_ui(rootModulus.value, modulus.value, s, precision);
    arb_inv(lambda.value, rootModulus.value, precision);
    if (arb_rel_accuracy_bits(lambda.value) < neededBits) {
        return false;
    }
    figures.growthRate = ballText(lambda.value);
    figures.period = static_cast<std::int64_t>(s);
    figures.poleOrder = 1;
    ClassConstants classes;
    for (std::size_t r = 0; r < s; ++r) {
        Poly pr;
        everySth(pr.value, form.numerator, r, s);
        int zero = isRootInInterval(pr.value, h, root, precision);
        if (zero < 0) {
            return false;
        }
        if (zero == 1) {
            addZeroClass(classes);
        } else if (!addClass(classes, pr.value, h, u0, rootModulus.value, r, precision)) {
            return false;
        }
    }
    figures.leadingConstants = leadingConstants(std::move(classes), arb_is_negative(u0));
    return true;
}

}  // namespace

bool growthOfClosedForm(const RationalFunction& closedForm, GrowthFigures& figures,
                        std::string* problem, const std::atomic<bool>* stop) {
    figures = {};
    const std::vector<mpz_class>& q = closedForm.denominator;
    if (q.size() <= 1) {
        figures.growthRate = std::string(1, '0');
        return true;
    }
    std::size_t s = exponentGcd(q);
    Poly h;
    everySth(h.value, q, 0, s);
    // Root isolation of all of H costs far more than the nearest root alone.
    for (slong precision = 256; precision <= 4096; precision *= 2) {
        if (fastFigures(closedForm, h.value, s, precision, stop, figures)) {
            return true;
        }
        figures = {};
        if (stoppedWith(stop, problem)) {
            return false;
        }
    }
    PolyFactors factors;
    fmpz_poly_factor_squarefree(factors.value, h.value);
    Attempt attempt;
    for (slong precision = 128; precision <= largestPrecision; precision *= 2) {
        attempt = attemptAt(closedForm, h.value, factors.value, s, precision, stop);
        if (stoppedWith(stop, problem)) {
            return false;  // the attempt is unfinished
        }
        if (!attempt.undecided && attempt.uncertain.empty()) {
            figures = std::move(attempt.figures);
            return true;
        }
    }
    *problem = failureText(attempt);
    return false;
}

std::string growthText(const GrowthFigures& figures) {
    if (figures.poleOrder == 0) {
        return "Growth rate: 0 (x1 is a polynomial)\n";
    }
    std::string text = "Growth rate: " + figures.growthRate +
                       "\nPeriod: " + std::to_string(figures.period) + "\n";
    bool many = figures.period > 1 || figures.leadingConstants.size() > 1;
    std::string label = many ? "Leading constants: " : "Leading constant: ";
    if (figures.poleOrder > 1) {
        return text + label + "none, the pole" + (figures.period > 1 ? "s have" : " has") +
               " order " + std::to_string(figures.poleOrder) + "\n";
    }
    if (figures.leadingConstants.empty()) {
        return text + label + "none, the roots of Q nearest to 0 are not real\n";
    }
    if (figures.leadingConstants.size() == 1) {
        return text + label + figures.leadingConstants[0] + "\n";
    }
    std::string modulus = std::to_string(figures.leadingConstants.size());
    text += label;
    for (std::size_t r = 0; r < figures.leadingConstants.size(); ++r) {
        text += (r == 0 ? "" : ", ") + figures.leadingConstants[r] + " (n = " + std::to_string(r) +
                " mod " + modulus + ")";
    }
    return text + "\n";
}
