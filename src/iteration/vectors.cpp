#include "iteration/vectors.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/accounting.h"
#include "runtime/console.h"
#include "runtime/processor_count.h"
#include "runtime/run_state.h"
#include "runtime/standing_team.h"
#include "runtime/team_threads.h"
#include "iteration/row_kernel.h"
#include "iteration/row_team.h"
#include "iteration/write_prefetch.h"
#include "poly/arithmetic.h"
#include "system/installed_system.h"

namespace {

// How far ahead of the row being computed its thread asks for lines it will write: the
// output slots of the rows 4 ahead, and the next 256 coefficients of its arena (2 KB,
// the components of a few rows). On the width-15 domino strip, 8 threads, either alone
// gained little, both together 10 %; 2 to 16 rows and 128 to 1024 coefficients did
// as well.
constexpr std::size_t slotsAhead = 4;
constexpr std::size_t coefficientsAhead = 256;

// A solution vector: its slots, and the arenas of its components' dense coefficients,
// one for each thread of the iteration that writes it.
struct SolutionVector {
    std::vector<VectorSlot> slots;
    std::vector<DenseArena> arenas;
};

SolutionVector firstVector;
SolutionVector secondVector;

SolutionVector& vectorAt(const VectorSlot* first) {
    return first == firstVector.slots.data() ? firstVector : secondVector;
}

void buildVector(SolutionVector& vector) {
    std::vector<VectorSlot>& slots = vector.slots;
    slots.assign(vectorSlotCount(), VectorSlot{});
    for (std::size_t index = 0; index + 1 < slots.size(); ++index) {
        slots[index].next = &slots[index + 1];
    }
    usedMemory += vectorSlotWeight * static_cast<std::int64_t>(slots.size());
    vector.arenas.clear();
    vector.arenas.resize(1);
    setConstantOne(slots[0].polynomial, vector.arenas[0]);
    usedMemory += termWeight;
}

// Before an iteration writes the vector: it rewrites every component, so nothing in
// the arenas is read any more, and each of its threads gets an arena.
void prepareForWriting(SolutionVector& vector, std::size_t threads) {
    vector.arenas.resize(threads);
    for (DenseArena& arena : vector.arenas) {
        rewindArena(arena);
    }
}

// Gives back the Terms of the vector that has just been read, and its arenas.
void releaseVector(VectorSlot* first) {
    for (VectorSlot* slot = first; slot != nullptr; slot = slot->next) {
        usedMemory -= termWeight * slot->polynomial.termCount;
        clearComponent(slot->polynomial);
    }
    vectorAt(first).arenas.clear();
}

// Moves the component of slot j to slot destination[j], for every j, in place. When
// few components are not blank, as a slot is built (as when the run starts), only
// those are moved, the others being all alike; otherwise cycle by cycle. Moving every
// slot through a second array as large as the vector cost more than the moves themselves.
void moveSlots(VectorSlot* first, const std::vector<std::uint32_t>& destination) {
    std::size_t fewest = destination.size() / 16;
    std::vector<std::uint32_t> filled;  // the slots not blank, while they are few
    for (std::size_t slot = 0; slot < destination.size() && filled.size() <= fewest; ++slot) {
        if (first[slot].polynomial != PackedPolynomial{}) {
            filled.push_back(static_cast<std::uint32_t>(slot));
        }
    }
    if (filled.size() <= fewest) {
        std::vector<PackedPolynomial> carried;
        for (std::uint32_t slot : filled) {
            carried.push_back(std::exchange(first[slot].polynomial, PackedPolynomial{}));
        }
        for (std::size_t index = 0; index < filled.size(); ++index) {
            first[destination[filled[index]]].polynomial = carried[index];
        }
        return;
    }
    std::vector<bool> moved(destination.size());
    for (std::size_t start = 0; start < destination.size(); ++start) {
        if (moved[start]) {
            continue;
        }
        // `carried` is the component of the slot before `slot` in the cycle.
        PackedPolynomial carried = first[start].polynomial;
        for (std::size_t slot = destination[start]; slot != start; slot = destination[slot]) {
            std::swap(carried, first[slot].polynomial);
            moved[slot] = true;
        }
        first[start].polynomial = carried;  // no later cycle starts at or reaches `start`
    }
}

}  // namespace

std::size_t vectorSlotCount() {
    return static_cast<std::size_t>(unknownCount > 1 ? unknownCount : 1);
}

void announceComputation() {
    consoleWrite("\n\n\n**************** COMPUTATION IN PROGRESS!!! ****************\n\n");
}

void createVectors() {
    buildVector(firstVector);
    buildVector(secondVector);
    currentVector = firstVector.slots.data();
    nextVector = secondVector.slots.data();
    announceComputation();
}

std::size_t iterationThreads(std::int32_t threadsAsked) {
    auto threads = static_cast<std::size_t>(std::max(threadsAsked, std::int32_t{1}));
    return std::min(threads, static_cast<std::size_t>(rowCount()));
}

UnknownOrder chooseIterationOrder(std::int32_t threads) {
    return chooseUnknownOrder(iterationThreads(threads));
}

void iterate(std::int32_t threads, std::int64_t order, const IterationObserver& observer) {
    iterate(chooseIterationOrder(threads), threads, order, observer);
}

void iterate(const UnknownOrder& order, std::int32_t threadsAsked, std::int64_t degreeLimit,
             const IterationObserver& observer) {
    // The starting sum of the first equation in every iteration; never released.
    Polynomial constantOne = newTerm(0, 1.0);
    std::size_t threads = iterationThreads(threadsAsked);
    // One team lays out the matrix and runs the iterations, its member m the thread of
    // part m in both.
    StandingTeam team(threads);
    KernelMatrix matrix = buildKernelMatrix(order, team);
    MatrixRecords records = detachMatrix();
    std::int64_t maxDegree = degreeLimit >= 0 ? degreeLimit : noDegreeLimit;
    moveSlots(currentVector, order.positionOf);
    moveSlots(nextVector, order.positionOf);
    // From the second iteration on, nextVector holds the vector read in the iteration
    // before. Its Terms are given back row by row by the thread that overwrites the
    // row, rather than in a pass between iterations; the last one after the run.
    bool nextIsSpent = false;
    std::vector<std::int64_t> rowWork = entryWork(matrix);
    if (iterationCount > 0) {
        prepareForWriting(vectorAt(nextVector), threads);
    }
    // The last iteration writes the component of each row at its unknown's slot in the
    // file's order, so that the result need not be moved back (0.4 ms of the 8-thread
    // run of the width-15 strip). Each slot is still written once, and the spent
    // component that it held is given back as before.
    const std::uint32_t* fileSlots = order.unknownAt.data();
    const std::uint32_t* slotOfRow = iterationCount == 1 ? fileSlots : nullptr;  // null: r's is r
    auto computeRows = [&](RowRange range, std::size_t member) {
        const VectorSlot* current = currentVector;
        VectorSlot* next = nextVector;
        DenseArena& arena = vectorAt(next).arenas[member];
        bool releaseSpent = nextIsSpent;
        const std::uint32_t* slotOf = slotOfRow;
        auto outputOf = [&](std::size_t row) -> VectorSlot& {
            return next[slotOf != nullptr ? slotOf[row] : row];
        };
        // The output slots and the arena's slots ahead are asked for writing (see
        // write_prefetch.h). Only slots of this range: the rows after it may be another
        // thread's.
        for (std::size_t row = range.begin; row < std::min(range.end, range.begin + slotsAhead);
             ++row) {
            prefetchForWriting(&outputOf(row));
        }
        for (std::size_t row = range.begin; row < range.end; ++row) {
            if (row + slotsAhead < range.end) {
                prefetchForWriting(&outputOf(row + slotsAhead));
            }
            askAheadForWriting(arena, coefficientsAhead);
            PackedPolynomial& result = outputOf(row).polynomial;
            if (releaseSpent) {
                memoryAccount() -= termWeight * result.termCount;
            }
            rowWork[row] =
                computeComponent(matrix, row, current, constantOne, maxDegree, arena, result);
        }
    };
    auto finishIteration = [&](std::int32_t done) {
        std::swap(currentVector, nextVector);
        nextIsSpent = true;
        if (done < iterationCount) {
            prepareForWriting(vectorAt(nextVector), threads);
        }
        if (done + 1 == iterationCount) {
            slotOfRow = fileSlots;
        }
        if (observer) {
            observer(done, iterationCount);
        }
    };
    // The reader's records are given back beside the first iterations when a processor
    // is free for it, else before them: on 8 threads, before them, it took 1.5 % of the
    // time of the width-15 domino strip and of the width-13 monomer-dimer strip.
    TermChain readerTerms;
    auto giveBackRecords = [&]() { readerTerms = disposeRecords(std::move(records)); };
    auto runAll = [&]() {
        runIterations(rowWork, order.partStart, iterationCount, team, computeRows,
                      finishIteration);
    };
    try {
        if (threads < static_cast<std::size_t>(allowedProcessorCount())) {
            runBeside(giveBackRecords, runAll);
        } else {
            giveBackRecords();
            runAll();
        }
    } catch (...) {
        discardChain(readerTerms);
        throw;
    }
    discardChain(readerTerms);
    if (nextIsSpent) {  // currentVector was written by the last iteration
        releaseVector(nextVector);
    } else {
        moveSlots(currentVector, order.unknownAt);
        moveSlots(nextVector, order.unknownAt);
    }
}
