#include "iteration/row_kernel.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "runtime/accounting.h"
#include "runtime/standing_team.h"
#include "runtime/team_barrier.h"
#include "runtime/team_threads.h"
#include "iteration/dense_kernels.h"
#include "iteration/plain_row.h"
#include "iteration/row_window.h"
#include "iteration/solution_vector.h"
#include "poly/arithmetic.h"

namespace {

// sum[at] = sum[at] + product, as addPolynomials treats one exponent: a result that
// is zero or NaN leaves no Term. Returns the change in the number of Terms.
inline int addToSum(double* sum, std::size_t at, double product) {
    double before = sum[at];
    double after = before + product;
    bool keep = after < 0.0 || after > 0.0;
    sum[at] = keep ? after : 0.0;
    return static_cast<int>(keep) - static_cast<int>(before != 0.0);
}

struct ProductChange {
    std::int64_t sumChange = 0;     // in the number of the sum's Terms
    std::int64_t productTerms = 0;  // Terms the product created
};

// The product with a one-term coefficient c·t^e of finite c: every contribution has
// its own exponent, so each becomes a Term of the product and goes straight into the
// sum. Absent exponents of a dense component give 0·c = ±0, which changes nothing.
ProductChange addSingleTermProduct(double* sum, const RowBounds& bounds, const PackedPolynomial& x,
                                   std::int32_t exponent, double coefficient,
                                   std::int64_t maxDegree) {
    ProductChange change;
    if (x.isDense()) {
        double* target = sum + bounds.slotOf(std::int64_t{x.lowExponent} + exponent);
        const double* source = x.dense;
        std::size_t size = x.denseSize;
        std::size_t used = slotsWithin(x, exponent, maxDegree);
        change.productTerms =
            x.termCount - (used < size ? countNonzero(source + used, size - used) : 0);
        auto slotStep = static_cast<std::size_t>(x.stride / bounds.step);
        change.sumChange =
            slotStep <= 1 ? multiplyAddChecked(target, source, used, coefficient)
                          : multiplyAddCheckedStrided(target, slotStep, source, used, coefficient);
        return change;
    }
    for (Term* term = x.list; term != nullptr; term = term->next) {
        std::int64_t at = std::int64_t{term->exponent} + exponent;
        if (at > maxDegree) {
            break;
        }
        change.sumChange += addToSum(sum, bounds.slotOf(at), term->coefficient * coefficient);
        ++change.productTerms;
    }
    return change;
}

// The product of a dense component whose coefficients are all positive with a
// coefficient whose terms are all finite and at least 1: every contribution is
// positive (x·c >= x > 0, no underflow), so no Term of the product cancels, a slot
// of the product is nonzero exactly when it got a contribution, and the passes can
// run without tests. The product is formed in a window of its own, then added.
ProductChange addPositiveProduct(double* sum, const RowBounds& bounds, const PackedPolynomial& x,
                                 const KernelMatrix& matrix, const KernelEntry& entry,
                                 std::size_t windowSize) {
    std::size_t from = bounds.slotOf(std::int64_t{x.lowExponent} + entry.lowExponent);
    std::size_t to =
        std::min(bounds.slotOf(std::int64_t{x.highExponent} + entry.highExponent) + 1, windowSize);
    std::size_t length = to - from;
    double* product = zeroedSlots(scratchProduct(), length);
    auto slotStep = static_cast<std::size_t>(std::max(x.stride / bounds.step, std::int64_t{1}));
    const double* source = x.dense;
    std::size_t size = x.denseSize;
    for (std::size_t pass = entry.firstTerm; pass < entry.firstTerm + entry.termCount; ++pass) {
        std::size_t offset =
            bounds.slotOf(std::int64_t{x.lowExponent} + matrix.passExponents[pass]) - from;
        if (offset >= length) {
            continue;  // above the degree limit
        }
        std::size_t used = std::min(size, (length - 1 - offset) / slotStep + 1);
        multiplyAccumulate(product + offset, slotStep, source, used, matrix.passCoefficients[pass]);
    }
    ProductChange change;
    change.sumChange = addProductChecked(sum + from, product, length, &change.productTerms);
    return change;
}

// The general product, accumulated over the row's window, then added into the sum.
ProductChange addGeneralProduct(double* sum, const RowBounds& bounds, const PackedPolynomial& x,
                                const KernelMatrix& matrix, const KernelEntry& entry,
                                std::size_t windowSize) {
    ProductAccumulator& product = scratchProductAccumulator();
    std::size_t from = bounds.slotOf(std::int64_t{x.lowExponent} + entry.lowExponent);
    std::size_t to =
        std::min(bounds.slotOf(std::int64_t{x.highExponent} + entry.highExponent) + 1, windowSize);
    product.reserveSlots(to);
    product.createdTerms = 0;
    const std::int32_t* exponents = matrix.termExponents.data() + entry.firstTerm;
    const double* coefficients = matrix.termCoefficients.data() + entry.firstTerm;
    forEachTerm(x, [&](std::int32_t xExponent, double xCoefficient) {
        for (std::uint32_t index = 0; index < entry.termCount; ++index) {
            std::size_t at = bounds.slotOf(std::int64_t{xExponent} + exponents[index]);
            if (at < to) {  // else above the degree limit
                product.add(at, xCoefficient * coefficients[index]);
            }
        }
    });
    ProductChange change;
    for (std::size_t at = from; at < to; ++at) {
        if (product.present[at] != 0) {
            change.sumChange += addToSum(sum, at, product.coefficients[at]);
            product.present[at] = 0;
        }
    }
    change.productTerms = product.createdTerms;
    return change;
}

void computeDense(const KernelMatrix& matrix, std::span<const KernelEntry> entries,
                  const VectorSlot* current, bool firstEquation, const RowBounds& bounds,
                  std::int64_t maxDegree, DenseArena& arena, PackedPolynomial& result) {
    auto size = static_cast<std::size_t>(bounds.slots());
    double* sum = zeroedSlots(scratchSum(), size);
    std::int64_t sumTerms = 0;
    if (firstEquation) {
        sum[bounds.slotOf(0)] = 1.0;
        sumTerms = 1;
    }
    std::int64_t formed = entries.empty() ? sumTerms : 0;  // a row without entries copies its start
    for (const KernelEntry& entry : entries) {
        const PackedPolynomial& x = current[entry.slot].polynomial;
        ProductChange change;  // a zero product: the sum is copied
        if (!reachesWindow(x, entry, maxDegree)) {
        } else if (entry.singleFinite) {
            change = addSingleTermProduct(sum, bounds, x, entry.lowExponent,
                                          matrix.termCoefficients[entry.firstTerm], maxDegree);
        } else if (x.positive && entry.atLeastOne) {
            change = addPositiveProduct(sum, bounds, x, matrix, entry, size);
        } else {
            change = addGeneralProduct(sum, bounds, x, matrix, entry, size);
        }
        sumTerms += change.sumChange;
        formed += change.productTerms + sumTerms;
    }
    memoryAccount() += termWeight * formed;
    storeDense(result, arena, bounds.low, bounds.step, sum, size, sumTerms);
    std::fill(sum, sum + size, 0.0);
}

// The same row with the list arithmetic, for exponents too spread out for a window.
void computeWithLists(const KernelMatrix& matrix, std::span<const KernelEntry> entries,
                      const VectorSlot* current, Polynomial start, std::int64_t maxDegree,
                      DenseArena& arena, PackedPolynomial& result) {
    Polynomial sum = start;
    if (entries.empty()) {
        sum = addPolynomials(start, nullptr, maxDegree);
    }
    for (const KernelEntry& entry : entries) {
        bool temporary = false;
        Polynomial x = componentAsList(current[entry.slot].polynomial, &temporary);
        Polynomial coefficient = coefficientAsList(matrix, entry);
        Polynomial product = multiplyPolynomials(x, coefficient, maxDegree);
        Polynomial newSum = addPolynomials(sum, product, maxDegree);
        // Working copies of a dense component and of the coefficient, outside the accounting:
        if (temporary) {
            releaseTerms(x);
        }
        releaseTerms(coefficient);
        discardTerms(product);
        if (sum != start) {
            discardTerms(sum);
        }
        sum = newSum;
    }
    storeList(result, arena, sum);
}

// The entry's terms in the order of the passes, in the entry's own stretch of the
// pass arrays (the same as in the term arrays).
void layOutPasses(KernelMatrix& matrix, const KernelEntry& entry) {
    std::size_t first = entry.firstTerm;
    std::size_t end = first + entry.termCount;
    for (std::size_t index = first; index < end; ++index) {
        matrix.passExponents[index] = matrix.termExponents[index];
        matrix.passCoefficients[index] = matrix.termCoefficients[index];
    }
    // Stable insertion by descending exponent: list order stays among equal exponents.
    for (std::size_t index = first + 1; index < end; ++index) {
        for (std::size_t at = index;
             at > first && matrix.passExponents[at - 1] < matrix.passExponents[at]; --at) {
            std::swap(matrix.passExponents[at - 1], matrix.passExponents[at]);
            std::swap(matrix.passCoefficients[at - 1], matrix.passCoefficients[at]);
        }
    }
}

// The entry, its terms written from term index firstTerm on.
KernelEntry prepareEntry(KernelMatrix& matrix, const MatrixEntry& source, std::size_t firstTerm) {
    KernelEntry prepared{};
    prepared.slot = static_cast<std::uint32_t>(source.column - 1);
    prepared.firstTerm = firstTerm;
    prepared.atLeastOne = true;
    std::int64_t step = 0;
    for (Term* term = source.polynomial; term != nullptr; term = term->next) {
        step =
            greatestCommonDivisor(step, std::int64_t{term->exponent} - source.polynomial->exponent);
        matrix.termExponents[firstTerm + prepared.termCount] = term->exponent;
        matrix.termCoefficients[firstTerm + prepared.termCount] = term->coefficient;
        prepared.highExponent = term->exponent;
        prepared.atLeastOne =
            prepared.atLeastOne && std::isfinite(term->coefficient) && term->coefficient >= 1.0;
        ++prepared.termCount;
    }
    prepared.exponentStep = static_cast<std::uint32_t>(step);
    if (source.polynomial != nullptr) {
        prepared.lowExponent = source.polynomial->exponent;
    }
    prepared.singleFinite =
        prepared.termCount == 1 && std::isfinite(matrix.termCoefficients[prepared.firstTerm]);
    return prepared;
}

struct RowSize {
    std::size_t entries = 0;
    std::size_t terms = 0;
};

RowSize sizeOfRow(const MatrixRow& row) {
    RowSize size;
    for (const MatrixEntry* entry = row.firstEntry; entry != nullptr; entry = entry->next) {
        ++size.entries;
        for (const Term* term = entry->polynomial; term != nullptr; term = term->next) {
            ++size.terms;
        }
    }
    return size;
}

// Lays out the row at the given position, from its first entry's index on and the
// first term's index that its size before it gives.
void layOutRow(KernelMatrix& matrix, const MatrixRow& row, const UnknownOrder& order,
               std::size_t firstEntry, std::size_t firstTerm) {
    std::size_t index = firstEntry;
    for (const MatrixEntry* entry = row.firstEntry; entry != nullptr; entry = entry->next) {
        KernelEntry& prepared = matrix.entries[index++];
        prepared = prepareEntry(matrix, *entry, firstTerm);
        prepared.slot = order.positionOf[prepared.slot];
        layOutPasses(matrix, prepared);
        firstTerm += prepared.termCount;
    }
}

RowSize operator+(RowSize one, RowSize other) {
    return {one.entries + other.entries, one.terms + other.terms};
}

// The matrix's arrays for `total` entries and terms, their elements not yet set but
// rowStart's, all 0.
void allocateMatrix(KernelMatrix& matrix, std::size_t rows, RowSize total) {
    matrix.rowStart.resize(rows + 1);
    matrix.entries.resize(total.entries);
    matrix.termExponents.resize(total.terms);
    matrix.termCoefficients.resize(total.terms);
    matrix.passExponents.resize(total.terms);
    matrix.passCoefficients.resize(total.terms);
}

// Runs first(part) for every part, then, once all are done, between() on one thread,
// then second(part) for every part: each part on the team's member of its number, part
// 0 on the calling thread, which also takes the parts of members that could not be
// started. When between() throws, second() runs for no part and the calling thread
// rethrows.
template <typename First, typename Between, typename Second>
void runPartsInTwoSteps(StandingTeam& team, First& first, Between& between, Second& second) {
    std::size_t parts = team.members();
    std::exception_ptr failure;
    auto betweenOnce = [&]() noexcept {
        try {
            between();
        } catch (...) {
            failure = std::current_exception();
        }
    };
    TeamBarrier step(static_cast<std::ptrdiff_t>(team.running()), team.runThreads(), betweenOnce);
    team.run([&](std::size_t member) {
        forEachShareOf(member, team.running(), parts, first);
        step.arrive_and_wait();
        if (failure == nullptr) {
            forEachShareOf(member, team.running(), parts, second);
        }
    });
    if (failure != nullptr) {
        std::rethrow_exception(failure);
    }
}

}  // namespace

// Each part's rows are sized and their sizes summed within the part, then, once the
// parts' first indices are known, laid out: with a part for each of the team's members
// (of several), part m by member m, which touches part m's pages first as it will use
// them in the iteration, and reads each row's sizes where it wrote them.
KernelMatrix buildKernelMatrix(const MatrixRow* rows, const UnknownOrder& order,
                               StandingTeam& team) {
    std::vector<const MatrixRow*> rowOf;  // by 0-based unknown
    for (const MatrixRow* row = rows; row != nullptr; row = row->next) {
        rowOf.push_back(row);
    }
    std::size_t rowTotal = rowOf.size();
    std::size_t parts = order.partStart.size() - 1;
    std::vector<RowSize> sizeUpTo(rowTotal);  // of the part's rows up to the position, it included
    std::vector<RowSize> partFirst(parts + 1);  // the part's first indices
    KernelMatrix matrix;
    auto sizePart = [&](std::size_t part) {
        RowSize sum;
        for (std::size_t position = order.partStart[part]; position < order.partStart[part + 1];
             ++position) {
            sum = sum + sizeOfRow(*rowOf[order.unknownAt[position]]);
            sizeUpTo[position] = sum;
        }
        partFirst[part + 1] = sum;  // the part's own size until the parts are summed
    };
    auto allocate = [&]() {
        for (std::size_t part = 0; part < parts; ++part) {
            partFirst[part + 1] = partFirst[part + 1] + partFirst[part];
        }
        allocateMatrix(matrix, rowTotal, partFirst[parts]);
    };
    auto layOutPart = [&](std::size_t part) {
        RowSize first = partFirst[part];
        for (std::size_t position = order.partStart[part]; position < order.partStart[part + 1];
             ++position) {
            RowSize before =
                position == order.partStart[part] ? first : first + sizeUpTo[position - 1];
            layOutRow(matrix, *rowOf[order.unknownAt[position]], order, before.entries,
                      before.terms);
            matrix.rowStart[position + 1] = first.entries + sizeUpTo[position].entries;
        }
    };
    if (team.members() <= 1 || parts != team.members()) {
        for (std::size_t part = 0; part < parts; ++part) {
            sizePart(part);
        }
        allocate();
        for (std::size_t part = 0; part < parts; ++part) {
            layOutPart(part);
        }
    } else {
        runPartsInTwoSteps(team, sizePart, allocate, layOutPart);
    }
    matrix.firstEquationRow = order.positionOf[0];
    return matrix;
}


Polynomial coefficientAsList(const KernelMatrix& matrix, const KernelEntry& entry) {
    TermAppender list;  // appending keeps the order, repeated exponents included
    for (std::size_t index = entry.firstTerm; index < entry.firstTerm + entry.termCount; ++index) {
        list.append(matrix.termExponents[index], matrix.termCoefficients[index]);
    }
    return list.first;
}

std::int64_t computeComponent(const KernelMatrix& matrix, std::size_t row,
                              const VectorSlot* current, Polynomial constantOne,
                              std::int64_t maxDegree, DenseArena& arena,
                              PackedPolynomial& result) {
    std::span<const KernelEntry> entries(matrix.entries.data() + matrix.rowStart[row],
                                         matrix.rowStart[row + 1] - matrix.rowStart[row]);
    bool firstEquation = row == matrix.firstEquationRow;
    RowBounds bounds = boundsOfRow(entries, current, firstEquation, maxDegree);
    if (!suitsDenseWindow(bounds)) {
        computeWithLists(matrix, entries, current, firstEquation ? constantOne : nullptr, maxDegree,
                         arena, result);
    } else if (bounds.plain) {
        computePlain(matrix, entries, current, firstEquation, bounds, maxDegree, arena, result);
    } else {
        computeDense(matrix, entries, current, firstEquation, bounds, maxDegree, arena, result);
    }
    // The products' terms, and a like amount for each entry's own handling.
    constexpr std::int64_t entryCost = 16;
    return 1 + entryCost * static_cast<std::int64_t>(entries.size()) + bounds.contributions;
}
