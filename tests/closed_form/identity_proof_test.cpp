// The closed form proven by the identity P = Q·e + A(t)·P: its traps (a short guess
// that fits many terms, x1 exactly 1 by cancellation), a vector whose denominator is
// larger than x1's, a first candidate that fails and an order that doubles, domino
// strips against tiling counts, random systems against the slow exact model, and the
// report's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "closed_form/closed_form.h"
#include "closed_form/identity_proof.h"
#include "closed_form/rational_text.h"
#include "closed_form/system_bounds.h"
#include "exact/degree_series.h"
#include "run_paths/run_plan.h"
#include "support/exact_model.h"
#include "support/exact_series_model.h"
#include "support/process.h"
#include "support/program_state.h"

namespace {

using Polynomial = std::vector<mpz_class>;

class IdentityTest : public ProgramStateTest {
  protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        autoIterations = true;
        threadCount = 1;
        truncationOrder = -1;
    }

    static void load(const std::string& text) {
        ASSERT_TRUE(readSystemText(text));
    }

    // The whole closed form of the system on the given threads.
    static RationalFunction closedForm(const std::string& system, std::int32_t threads = 2) {
        load(system);
        RationalFunction result;
        std::string problem;
        EXPECT_TRUE(closedFormOfSystem(installedSystem(), threads, nullptr, result, &problem)) << problem;
        return result;
    }

    // findByIdentity itself, from the given first order.
    static RationalFunction byIdentity(const std::string& system, std::int64_t firstOrder,
                                       std::int32_t threads) {
        load(system);
        SystemBounds bounds = scanSystemBounds(installedSystem());
        DegreeSystem laid;
        std::string problem;
        EXPECT_TRUE(planDegreeSystem(installedSystem(), 2 * bounds.degreeBound, nullptr, laid, &problem)) << problem;
        RationalFunction result;
        IdentitySearch search{bounds.degreeBound, bounds.denominatorBits, firstOrder, threads};
        EXPECT_TRUE(findByIdentity(laid, search, result, &problem)) << problem;
        return result;
    }

    // x1 to t^order from the slow exact model (every exponent at least 1).
    static Polynomial modelSeries(std::int64_t order) {
        return model::exactIteration(order, order);
    }

    static std::size_t checkLength(const RationalFunction& form) {
        return 2 * std::max(form.numerator.size(), form.denominator.size()) + 10;
    }
};

// x1 = 1 + t·x1 + t^100·x1 and a row x2 = t^300·x2 that only raises D to 400: the
// projection to t^80 fits 1/(1 - t), whose Q·x is not zero at t^100; the order doubles
// to 144, too short to confirm a recurrence of length 100, then 272.
const char* const doublingSystem = "d 0 2\n1 1 (1,1)(100,1)\n2 2 (300,1)\n";

TEST_F(IdentityTest, AFirstCandidateThatFailsDoublesTheOrder) {
    RationalFunction form = closedForm(doublingSystem);
    Polynomial q(101, 0);
    q[0] = 1;
    q[1] = -1;
    q[100] = -1;
    EXPECT_EQ(form.numerator, Polynomial{1});
    EXPECT_EQ(form.denominator, q);
    EXPECT_TRUE(form.identity.used);
    EXPECT_EQ(form.identity.candidates, 2);
    EXPECT_EQ(form.identity.projectionOrder, 272);
    EXPECT_EQ(form.identity.largestExponent, 300);
    EXPECT_EQ(form.identity.zeroRunFrom, 101);
    EXPECT_EQ(form.identity.checkedOrder, 400);
}

// The chain x1 = 1 + t·x1 + t·x2, x2 = t·x3, ..., x300 = t·x1 gives 1/(1 - t - t^300);
// the row x1 = 1 + (t + t^300)·x1 too. Both run to the ceiling 2D = 600 and are
// proven by the degree bound there.
std::string chainSystem(int length) {
    std::ostringstream text;
    text << "d 0 " << length << "\n1 1 (1,1)\n1 2 (1,1)\n";
    for (int k = 2; k < length; ++k) {
        text << k << ' ' << k + 1 << " (1,1)\n";
    }
    text << length << " 1 (1,1)\n";
    return text.str();
}

TEST_F(IdentityTest, AShortGuessThatFitsManyTermsIsNotTaken) {
    Polynomial q(301, 0);
    q[0] = 1;
    q[1] = -1;
    q[300] = -1;
    for (const std::string& system : {chainSystem(300), std::string("d 0 1\n1 1 (1,1)(300,1)\n")}) {
        SetUp();
        RationalFunction form = closedForm(system);
        EXPECT_EQ(form.numerator, Polynomial{1});
        EXPECT_EQ(form.denominator, q);
        EXPECT_EQ(form.degreeBound, 300);
    }
}

// x1 = 1 + t^40·x2 - t^40·x3 with x2 and x3 the same series t·x4/(1 - 2t),
// x4 = t/(1 - 3t): x1 is exactly 1, the vector's denominator (1 - 2t)(1 - 3t).
const char* const cancellingSystem =
    "d 0 4\n1 2 (40,1)\n1 3 (40,-1)\n2 2 (1,2)\n2 4 (1,1)\n3 3 (1,2)\n3 4 (1,1)\n"
    "4 4 (1,3)\n4 1 (1,1)\n";

TEST_F(IdentityTest, AnX1OfExactlyOneByCancellationIsOne) {
    RationalFunction form = closedForm(cancellingSystem);
    EXPECT_EQ(form.numerator, Polynomial{1});
    EXPECT_EQ(form.denominator, Polynomial{1});
    EXPECT_TRUE(form.identity.used);
    EXPECT_EQ(form.identity.vectorDegree, 2);
}

// x1 = 1 + t·x1; x2 = t·x1 + 2t·x2; x3 = t^40·x2 + t^40·x3: x1 = 1/(1 - t), the
// vector's denominator (1 - t)(1 - 2t)(1 - t^40); x4 = t^200·x4 = 0 raises D to 242.
TEST_F(IdentityTest, AVectorDenominatorLargerThanX1sIsReduced) {
    RationalFunction form = closedForm(
        "d 0 4\n1 1 (1,1)\n2 1 (1,1)\n2 2 (1,2)\n3 2 (40,1)\n3 3 (40,1)\n4 4 (200,1)\n");
    EXPECT_EQ(form.numerator, Polynomial{1});
    EXPECT_EQ(form.denominator, (Polynomial{1, -1}));
    EXPECT_TRUE(form.identity.used);
    EXPECT_EQ(form.identity.vectorDegree, 42);
}

TEST_F(IdentityTest, DominoStripsExpandToTheTilingCounts) {
    for (int width = 7; width <= 12; ++width) {
        SetUp();
        RationalFunction form = closedForm(dominoStripText(width), 3);
        EXPECT_TRUE(form.identity.used) << width;
        std::size_t count = checkLength(form);
        EXPECT_EQ(model::expandFraction(form.numerator, form.denominator, count),
                  model::dominoTilingCounts(width, static_cast<int>(count) - 1))
            << width;
    }
}

// Random systems, by the identity from a low first order so that it is taken however
// small D is, on 1 and 3 threads (the same fraction), against the model's series far
// past the degrees of P and Q.
TEST_F(IdentityTest, RandomSystemsExpandToTheModelSeries) {
    std::mt19937 random(20261223);
    for (int round = 0; round < 120; ++round) {
        int unknowns = std::uniform_int_distribution(1, 5)(random);
        std::ostringstream stream;
        stream << "d 0 " << unknowns << "\n";
        for (int row = 1; row <= unknowns; ++row) {
            for (int column = 1; column <= unknowns; ++column) {
                if (std::uniform_int_distribution(0, 2)(random) == 0) {
                    continue;
                }
                stream << row << ' ' << column << ' ';
                int terms = std::uniform_int_distribution(1, 2)(random);
                for (int term = 0; term < terms; ++term) {
                    stream << '(' << std::uniform_int_distribution(1, 4)(random) << ','
                           << std::uniform_int_distribution(-3, 3)(random) << ')';
                }
                stream << '\n';
            }
        }
        std::string text = stream.str();
        SetUp();
        RationalFunction one = byIdentity(text, 2, 1);
        SetUp();
        RationalFunction three = byIdentity(text, 2, 3);
        EXPECT_EQ(one.numerator, three.numerator) << text;
        EXPECT_EQ(one.denominator, three.denominator) << text;
        ASSERT_FALSE(one.denominator.empty()) << text;
        EXPECT_EQ(one.denominator[0], 1) << text;
        std::size_t count = checkLength(one);
        EXPECT_EQ(model::expandFraction(one.numerator, one.denominator, count),
                  modelSeries(static_cast<std::int64_t>(count) - 1))
            << text;
    }
}

// The function without the console refuses with the command line's text.
TEST_F(IdentityTest, ASystemOutsideTheClosedFormIsRefusedWithTheCommandLinesText) {
    load("d 0 1\n1 1 (0,1)(1,1)\n");
    RationalFunction result;
    std::string problem;
    EXPECT_FALSE(closedFormOfSystem(installedSystem(), 2, nullptr, result, &problem));
    EXPECT_EQ(problem,
              "the closed form needs every exponent of A(t) to be at least 1, and row 1, "
              "column 1 (line 2) has t^0");
}

// Systems whose proof lies far out of reach end at once with the estimate that says
// so, before any long run or any allocation of their ring: a chain whose largest
// exponent makes the check of every candidate too long, and one whose ring would not
// fit in memory, which the degree bound's estimate refuses. The search's end says why
// as a value; the preparation's refusal computes nothing.
TEST_F(IdentityTest, ProofsOutOfReachEndAtOnceWithTheirEstimate) {
    struct Case {
        const char* system;
        const char* start;  // of the problem
        const char* need;   // further on in it
        ClosedFormFailure failure;
    };
    const std::vector<Case> cases = {
        {"d 0 1\n1 1 (1,1)(3000000,1)\n",
         "the closed form of this system is out of reach: the check of a denominator of "
         "degree 1 needs Q·x over t^0..t^3000001, about",
         "(the limit is one hour)", ClosedFormFailure::outOfReach},
        {"d 0 1\n1 1 (1,1)(2000000000,1)\n",
         "the closed form of this system is out of reach: the degree bound D = 2000000000 "
         "needs the coefficients t^0..t^4000000000 of x1 exactly",
         "(the limit is one hour)", ClosedFormFailure::none},
    };
    for (const Case& c : cases) {
        SetUp();
        load(c.system);
        RationalFunction result;
        std::string problem;
        EXPECT_FALSE(closedFormOfSystem(installedSystem(), 2, nullptr, result, &problem)) << c.system;
        EXPECT_EQ(problem.rfind(c.start, 0), 0u) << problem;
        EXPECT_NE(problem.find(c.need), std::string::npos) << problem;
        EXPECT_EQ(result.failure, c.failure) << c.system;
    }
}

// A stop asked while a phase runs (from its progress report, on the calling thread)
// ends the search with the stop's message and no result, whatever the phase: the
// series it leaves unfinished are never combined.
TEST_F(IdentityTest, AStopInAnyPhaseEndsTheSearchWithoutAResult) {
    struct Case {
        const char* system;
        const char* phase;  // the start of the phase's progress text
    };
    // 1/(1 - t - t^2), found at t^80 and checked to t^302 (x2 raises D to 300); a
    // chain whose first order is its ceiling 2D = 80, proven by the degree bound.
    const char* checked = "d 0 2\n1 1 (1,1)(2,1)\n2 2 (300,1)\n";
    const std::vector<Case> cases = {
        {checked, "closed form: series of x to"},
        {checked, "closed form: check of Q·x"},
        {checked, "closed form: Q·x"},
        {"d 0 1\n1 1 (1,1)(40,1)\n", "closed form: series of x1"},
    };
    for (const Case& c : cases) {
        for (std::int32_t threads : {1, 3}) {
            SetUp();
            load(c.system);
            SystemBounds bounds = scanSystemBounds(installedSystem());
            std::atomic<bool> stop{false};
            DegreeSystem laid;
            std::string problem;
            ASSERT_TRUE(planDegreeSystem(installedSystem(), 2 * bounds.degreeBound, &stop, laid,
                                         &problem))
                << problem;
            IdentitySearch search{bounds.degreeBound, bounds.denominatorBits, 64, threads, &stop};
            bool reached = false;
            auto observer = [&](const std::string& phase, std::int32_t, std::int32_t) {
                if (phase.rfind(c.phase, 0) == 0) {
                    reached = true;
                    stop.store(true);
                }
            };
            RationalFunction result;
            bool found = findByIdentity(laid, search, result, &problem, observer);
            EXPECT_TRUE(reached) << c.phase;
            EXPECT_FALSE(found) << c.phase;
            EXPECT_EQ(problem, "the computation was stopped") << c.phase;
            EXPECT_TRUE(result.numerator.empty() && result.denominator.empty()) << c.phase;
        }
    }
}

// The proof's primes through a runner of the caller's (as an MPI job's ranks run
// them): a runner that runs each request on its own, in reverse order, gives the
// same fraction and figures as the run here, sees every batch of the projection and
// the check, and a runner that fails ends the search with its message.
TEST_F(IdentityTest, APrimeRunnerOfTheCallersGivesTheSameClosedForm) {
    load(doublingSystem);
    SystemBounds bounds = scanSystemBounds(installedSystem());
    DegreeSystem laid;
    std::string problem;
    ASSERT_TRUE(planDegreeSystem(installedSystem(), 2 * bounds.degreeBound, nullptr, laid, &problem));
    IdentitySearch here{bounds.degreeBound, bounds.denominatorBits, identityFirstOrder, 2};
    RationalFunction expected;
    ASSERT_TRUE(findByIdentity(laid, here, expected, &problem)) << problem;
    std::size_t batches = 0;
    std::size_t requestsSeen = 0;
    IdentitySearch shared = here;
    shared.runSeries = [&](const DegreeSystem& system,
                           const std::vector<DegreeSeriesRequest>& requests, std::int32_t threads,
                           const ExactProgressObserver&, std::vector<DegreeSeries>& series,
                           std::string*) {
        ++batches;
        requestsSeen += requests.size();
        series.assign(requests.size(), DegreeSeries{});
        for (std::size_t k = requests.size(); k-- > 0;) {
            series[k] = solveDegreeSeries(system, {requests[k]}, threads)[0];
        }
        return true;
    };
    RationalFunction result;
    ASSERT_TRUE(findByIdentity(laid, shared, result, &problem)) << problem;
    EXPECT_EQ(result.numerator, expected.numerator);
    EXPECT_EQ(result.denominator, expected.denominator);
    EXPECT_EQ(rationalReportText(result), rationalReportText(expected));
    EXPECT_GE(batches, 3u);  // the projection's batches, the check's first prime, the rest
    EXPECT_GE(static_cast<std::int64_t>(requestsSeen), result.identity.primes);

    IdentitySearch failing = here;
    failing.runSeries = [](const DegreeSystem&, const std::vector<DegreeSeriesRequest>&,
                           std::int32_t, const ExactProgressObserver&, std::vector<DegreeSeries>&,
                           std::string* why) {
        *why = "rank 3 is gone";
        return false;
    };
    EXPECT_FALSE(findByIdentity(laid, failing, result, &problem));
    EXPECT_EQ(problem, "rank 3 is gone");
    EXPECT_EQ(result.failure, ClosedFormFailure::seriesRunner);
}

// A runner of several parts (an MPI job's ranks) gets the check's first batch one
// prime per part, as many as the check has, and the degree bound's series of x1 where
// the orders reach 2D; the fraction and the report are the run here's.
TEST_F(IdentityTest, TheRunnersPartsShareTheFirstCheckAndTheDegreeBound) {
    struct Case {
        const char* system;
        std::size_t width;
    };
    const std::vector<Case> cases = {
        {doublingSystem, 3},                         // a check of one prime
        {"d 0 2\n1 1 (1,1)(2,7)\n2 2 (300,1)\n", 1},  // checks of several primes
        {"d 0 2\n1 1 (1,1)(2,7)\n2 2 (300,1)\n", 4},
        {"d 0 1\n1 1 (1,1)(40,1)\n", 2},            // proven by the degree bound
    };
    for (const Case& c : cases) {
        SetUp();
        load(c.system);
        SystemBounds bounds = scanSystemBounds(installedSystem());
        DegreeSystem laid;
        std::string problem;
        ASSERT_TRUE(planDegreeSystem(installedSystem(), 2 * bounds.degreeBound, nullptr, laid,
                                     &problem));
        IdentitySearch here{bounds.degreeBound, bounds.denominatorBits, identityFirstOrder, 2};
        RationalFunction expected;
        ASSERT_TRUE(findByIdentity(laid, here, expected, &problem)) << problem;
        std::size_t firstCheck = 0;
        std::size_t x1Primes = 0;
        IdentitySearch shared = here;
        shared.runnerWidth = c.width;
        shared.runSeries = [&](const DegreeSystem& system,
                               const std::vector<DegreeSeriesRequest>& requests,
                               std::int32_t threads, const ExactProgressObserver&,
                               std::vector<DegreeSeries>& series, std::string*) {
            // Q·x has Q's residues as its source; x1 alone has no projection's weights.
            if (firstCheck == 0 && requests[0].source.size() > 1) {
                firstCheck = requests.size();
            }
            if (requests[0].weights.empty() && requests[0].source.size() == 1) {
                x1Primes += requests.size();
            }
            series = solveDegreeSeries(system, requests, threads);
            return true;
        };
        RationalFunction result;
        ASSERT_TRUE(findByIdentity(laid, shared, result, &problem)) << problem;
        EXPECT_EQ(result.numerator, expected.numerator) << c.system;
        EXPECT_EQ(result.denominator, expected.denominator) << c.system;
        EXPECT_EQ(rationalReportText(result), rationalReportText(expected)) << c.system;
        if (result.identity.used) {
            EXPECT_EQ(firstCheck, std::min<std::size_t>(
                                      c.width, static_cast<std::size_t>(result.identity.primes)))
                << c.system;
            EXPECT_EQ(x1Primes, 0u) << c.system;
        } else {
            EXPECT_GT(x1Primes, 0u) << c.system;
        }
    }
}

TEST_F(IdentityTest, TheReportSaysWhatTheProofRestsOn) {
    EXPECT_EQ(rationalReportText(closedForm(doublingSystem)),
              "1/(1-t-t^100)\n"
              "\nDegree of the numerator P: 0"
              "\nDegree of the denominator Q: 100"
              "\nProven: P = Q*e + A(t)*P for the polynomial vector P = Q*x, computed exactly to "
              "t^400 modulo 1 prime, which exceeds twice 2^19.6, a proven bound of its "
              "coefficients, and zero for every unknown on t^101..t^400, as many degrees as the "
              "largest exponent of A(t), past deg Q = 100; so x = P/Q, the only solution as "
              "A(0) = 0, and x1 = P1/Q in lowest terms"
              "\nQ: the shortest recurrence of a projection of x to t^272 modulo 2 primes, 2 "
              "candidates checked"
              "\nGrowth rate: 1.03457133817763669333061659230"
              "\nPeriod: 1"
              "\nLeading constant: 0.232115835080923025462153859485\n");
}

// The whole program, end to end, its standard error a terminal: the report holds the
// proof by the identity and the growth lines once, and no iteration was run.
TEST(IdentityEndToEnd, TheCommandLineReportsTheClosedFormByTheIdentity) {
    std::filesystem::path folder = makeScratchFolder();
    writeFile(folder / "chain.gf", doublingSystem);
    ProcessResult run = runExecutable(kelvorantExecutable(), "",
                                      {.workingDirectory = folder, .standardErrorTerminal = true},
                                      {"--threads", "2", "--rational", "chain.gf", "auto", "r"});
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    std::string report = readFile(folder / "r.se");
    EXPECT_NE(report.find("1/(1-t-t^100)\n\nDegree of the numerator P: 0\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("\nProven: P = Q*e + A(t)*P for the polynomial vector P = Q*x, "
                          "computed exactly to t^400 modulo 1 prime"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\nGrowth rate: 1.03457133817763669333061659230\nPeriod: 1\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Iterations number: 0"), std::string::npos) << report;
    EXPECT_EQ(run.output.find("Growth rate"), run.output.rfind("Growth rate")) << run.output;
    std::filesystem::remove_all(folder);
}

}  // namespace
