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

// The roots on the circle nearest to 0: the root of least modulus and every root whose
// modulus ball meets theirs, so that every other root is certainly farther out. The
// hull holds the least modulus; it is narrow when the circle's roots lie on one circle
// in truth (Arb never proves two moduli equal).
struct NearestCircle {
    std::vector<std::size_t> members;
    Ball hull;
};

Circle nearestCircle(const Roots& roots, slong precision, NearestCircle& circle) {
    std::size_t count = roots.balls.size();
    std::vector<std::unique_ptr<Ball>> moduli;
    for (std::size_t i = 0; i < count; ++i) {
        moduli.push_back(std::make_unique<Ball>());
        acb_abs(moduli[i]->value, roots.balls[i]->value, precision);
    }
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < count; ++i) {
        if (arf_cmp(arb_midref(moduli[i]->value), arb_midref(moduli[nearest]->value)) < 0) {
            nearest = i;
        }
    }
    std::vector<bool> member(count, false);
    member[nearest] = true;
    arb_set(circle.hull.value, moduli[nearest]->value);
    for (bool grown = true; grown;) {
        grown = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (!member[i] && arb_overlaps(moduli[i]->value, circle.hull.value)) {
                member[i] = true;
                arb_union(circle.hull.value, circle.hull.value, moduli[i]->value, precision);
                grown = true;
            }
        }
    }
    circle.members.clear();
    for (std::size_t i = 0; i < count; ++i) {
        if (member[i]) {
            circle.members.push_back(i);
        } else if (!arb_gt(moduli[i]->value, circle.hull.value)) {
            return Circle::undecided;
        }
    }
    return Circle::decided;
}

// The roots of H, each with its squarefree factor and multiplicity, at the precision;
// false when the stop request ended the isolation.
bool rootsOf(const fmpz_poly_t h, slong precision, const std::atomic<bool>* stop, Roots& roots) {
    PolyFactors factors;
    fmpz_poly_factor_squarefree(factors.value, h);
    return findRoots(factors.value, precision, stop, roots);
}

// Whether the roots u_j of H on its nearest circle all have u_j^p equal to one real
// positive number, decided exactly: G, the polynomial whose roots are the p-th powers
// of H's (from H's power sums), has on its own nearest circle one root alone, and
// that root is real (Arb isolates the distinct roots of an integer polynomial and
// gives the real ones an imaginary part of exactly 0) and positive. As |u|^p grows
// with |u|, G's nearest roots are the powers of H's.
bool powersMeetOnePositiveRoot(const fmpz_poly_t h, slong p, slong precision,
                               const std::atomic<bool>* stop) {
    slong n = fmpz_poly_degree(h);
    FractionPoly hq, sums, picked, g;
    fmpq_poly_set_fmpz_poly(hq.value, h);
    fmpq_poly_power_sums(sums.value, hq.value, n * p + 1);
    for (slong k = 0; k <= n; ++k) {
        Fraction c;
        fmpq_poly_get_coeff_fmpq(c.value, sums.value, k * p);
        fmpq_poly_set_coeff_fmpq(picked.value, k, c.value);
    }
    fmpq_poly_power_sums_to_poly(g.value, picked.value);
    Poly gz;
    fmpq_poly_get_numerator(gz.value, g.value);
    Roots roots;
    NearestCircle circle;
    if (!rootsOf(gz.value, precision, stop, roots) || roots.balls.empty() || nearestCircle(roots, precision, circle) == Circle::undecided ||
        circle.members.size() != 1) {
        return false;
    }
    const acb_struct* w = roots.balls[circle.members[0]]->value;
    return arb_is_zero(acb_imagref(w)) && arb_is_positive(acb_realref(w));
}

// The least p >= 1 with (arg u / 2 pi)·p an integer, as far as the ball tells, up to
// the limit; 0 when none.
slong turnsOf(const acb_t u, slong limit, slong precision) {
    Ball turn, times;
    acb_arg(turn.value, u, precision);
    arb_const_pi(times.value, precision);
    arb_div(turn.value, turn.value, times.value, precision);
    arb_mul_2exp_si(turn.value, turn.value, -1);
    for (slong p = 1; p <= limit; ++p) {
        arb_mul_si(times.value, turn.value, p, precision);
        if (arb_contains_int(times.value)) {
            return p;
        }
    }
    return 0;
}

slong lcmOf(slong a, slong b) {
    slong x = a;
    slong y = b;
    while (y != 0) {
        slong rest = x % y;
        x = y;
        y = rest;
    }
    return a / x * b;
}

// Orders of roots of unity tried; ζ = u/|u| for a root u of H of degree n has degree
// at most 2n(n - 1) over the rationals, and a root of unity of order m has degree
// phi(m) >= sqrt(m/2), so past 8n^4 no order can fit.
constexpr slong largestOrderTried = 100000;

// What the nearest circle's roots of unity are: the period p of H's nearest roots
// (u_j = |u|·ζ_j with ζ_j^p = 1, the least such p, proven), or 0 with `none` set when
// some ζ_j is proven not a root of unity.
slong periodOfCircle(const fmpz_poly_t h, const Roots& roots, const NearestCircle& circle,
                     slong precision, const std::atomic<bool>* stop, bool& none) {
    none = false;
    slong n = fmpz_poly_degree(h);
    double bound = 8.0 * std::pow(static_cast<double>(n), 4.0);
    slong limit = bound < static_cast<double>(largestOrderTried) ? static_cast<slong>(bound)
                                                                : largestOrderTried;
    // Two conjugate roots have one modulus exactly; of more roots whose moduli balls
    // meet, none is proven to lie on the circle, so "none" is said of a pair alone.
    bool pair = circle.members.size() == 2 &&
                !arb_is_zero(acb_imagref(roots.balls[circle.members[0]]->value)) &&
                roots.factor[circle.members[0]] == roots.factor[circle.members[1]] &&
                circle.members[0] + 1 == circle.members[1];
    slong p = 1;
    for (std::size_t i : circle.members) {
        slong turns = turnsOf(roots.balls[i]->value, limit, precision);
        if (turns == 0) {
            none = pair && limit < largestOrderTried;
            return 0;
        }
        p = lcmOf(p, turns);
        if (p > largestOrderTried) {
            return 0;
        }
    }
    // The power sums to n·p: past this the exact check would cost more than the rest.
    constexpr slong largestPowerSums = 1 << 18;
    if (n * p > largestPowerSums) {
        return 0;
    }
    return powersMeetOnePositiveRoot(h, p, precision, stop) ? p : 0;
}

// "2 roots of modulus M, at arguments a*pi, b*pi" for Q's roots on the nearest
// circle, from H's: t^s = u.
std::string circleText(const Roots& roots, const NearestCircle& circle, std::size_t s,
                       slong precision) {
    Ball modulus, argument, pi;
    arb_root_ui(modulus.value, circle.hull.value, s, precision);
    arb_const_pi(pi.value, precision);
    std::size_t count = circle.members.size() * s;
    std::string text = std::to_string(count) + (count == 1 ? " root" : " roots") +
                       " of modulus " + ballText(modulus.value) + ", at argument" +
                       (count == 1 ? " " : "s ");
    constexpr std::size_t shown = 12;
    std::size_t written = 0;
    for (std::size_t i : circle.members) {
        for (std::size_t k = 0; k < s && written < shown; ++k, ++written) {
            // (arg u + 2 pi k)/s, in units of pi.
            acb_arg(argument.value, roots.balls[i]->value, precision);
            arb_div(argument.value, argument.value, pi.value, precision);
            arb_add_si(argument.value, argument.value, 2 * static_cast<slong>(k), precision);
            arb_div_ui(argument.value, argument.value, s, precision);
            if (arf_cmp_si(arb_midref(argument.value), 1) > 0) {
                arb_sub_si(argument.value, argument.value, 2, precision);  // into (-1, 1]
            }
            char* digits = arb_get_str(argument.value, 15, ARB_STR_NO_RADIUS);
            text += (written == 0 ? "" : ", ") + std::string(digits) + "*pi";
            flint_free(digits);
        }
    }
    return text + (count > shown ? ", ..." : "");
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
    NearestCircle circle;
    attempt.undecided = nearestCircle(roots, precision, circle) == Circle::undecided;
    if (attempt.undecided) {
        return attempt;
    }
    GrowthFigures& figures = attempt.figures;
    for (std::size_t i : circle.members) {
        figures.poleOrder = std::max<std::int64_t>(figures.poleOrder, roots.multiplicity[i]);
    }
    Ball lambda, rootModulus;
    arb_root_ui(rootModulus.value, circle.hull.value, s, precision);  // |z0|
    arb_inv(lambda.value, rootModulus.value, precision);
    attempt.rateUncertain = arb_rel_accuracy_bits(lambda.value) < neededBits;
    if (attempt.rateUncertain) {
        attempt.uncertain = "the growth rate";
    }
    figures.growthRate = ballText(lambda.value);
    const acb_struct* root = roots.balls[circle.members[0]]->value;
    bool single = circle.members.size() == 1 && arb_is_zero(acb_imagref(root));
    if (single) {
        // u0 > 0: Q's nearest roots are |z0| times the s-th roots of unity; u0 < 0:
        // the odd 2s-th ones.
        figures.period = static_cast<std::int64_t>(s) * (arb_is_negative(acb_realref(root)) ? 2 : 1);
    } else {
        figures.period = static_cast<std::int64_t>(s) *
                         periodOfCircle(h, roots, circle, precision, stop, figures.periodNone);
        if (figures.period == 0) {
            figures.nearestRoots = circleText(roots, circle, s, precision);
        }
        for (std::size_t i : circle.members) {
            figures.realAmongNearest =
                figures.realAmongNearest || arb_is_zero(acb_imagref(roots.balls[i]->value));
        }
    }
    if (figures.poleOrder > 1 || !single) {
        return attempt;
    }
    const arb_struct* u0 = acb_realref(root);
    const fmpz_poly_struct* f = factors->p + roots.factor[circle.members[0]];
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
    std::string period = attempt.figures.period == 0
                             ? std::string()
                             : " with period " + std::to_string(attempt.figures.period);
    return "the growth rate is " + attempt.figures.growthRate + period + ", but " +
           attempt.uncertain + reach;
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
    figures.period = static_cast<std::int64_t>(s) * (arb_is_negative(u0) ? 2 : 1);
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
    const FlintThreadCaches caches;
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

namespace {

std::string periodLine(const GrowthFigures& figures) {
    if (figures.period > 0) {
        return "Period: " + std::to_string(figures.period) + "\n";
    }
    if (figures.periodNone) {
        return "Period: none, the roots of Q nearest to 0 are not 1/lambda times roots of "
               "unity (" + figures.nearestRoots + ")\n";
    }
    return "Period: not decided, the roots of Q nearest to 0 are " + figures.nearestRoots +
           ", and no period is proven\n";
}

}  // namespace

std::string growthText(const GrowthFigures& figures) {
    if (figures.poleOrder == 0) {
        return "Growth rate: 0 (x1 is a polynomial)\n";
    }
    std::string text = "Growth rate: " + figures.growthRate + "\n" + periodLine(figures);
    bool many = figures.period != 1 || figures.leadingConstants.size() > 1;
    std::string label = many ? "Leading constants: " : "Leading constant: ";
    if (figures.poleOrder > 1) {
        return text + label + "none, the pole" + (figures.period > 1 ? "s have" : " has") +
               " order " + std::to_string(figures.poleOrder) + "\n";
    }
    if (figures.leadingConstants.empty()) {
        return text + label + "none, the roots of Q nearest to 0 are not " +
               (figures.realAmongNearest ? "all real\n" : "real\n");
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
