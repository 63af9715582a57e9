#include "iteration/vectors.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/accounting.h"
#include "runtime/console.h"
#include "runtime/run_state.h"
#include "iteration/row_kernel.h"
#include "iteration/row_team.h"
#include "poly/arithmetic.h"
#include "system/matrix.h"

namespace {

std::vector<VectorSlot> firstVectorSlots;
std::vector<VectorSlot> secondVectorSlots;

void buildVector(std::vector<VectorSlot>& slots) {
    slots.assign(vectorSlotCount(), VectorSlot{});
    for (std::size_t index = 0; index + 1 < slots.size(); ++index) {
        slots[index].next = &slots[index + 1];
    }
    usedMemory += vectorSlotWeight * static_cast<std::int64_t>(slots.size());
    setConstantOne(slots[0].polynomial);
    usedMemory += termWeight;
}

// Gives back the Terms of the vector that has just been read.
void releaseVector(VectorSlot* first) {
    for (VectorSlot* slot = first; slot != nullptr; slot = slot->next) {
        usedMemory -= termWeight * slot->polynomial.termCount;
        clearComponent(slot->polynomial);
    }
}

// Moves the component of slot j to slot destination[j], for every j.
void moveSlots(VectorSlot* first, const std::vector<std::uint32_t>& destination) {
    std::vector<PackedPolynomial> moved(destination.size());
    for (std::size_t slot = 0; slot < destination.size(); ++slot) {
        moved[destination[slot]] = std::move(first[slot].polynomial);
    }
    for (std::size_t slot = 0; slot < destination.size(); ++slot) {
        first[slot].polynomial = std::move(moved[slot]);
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
    buildVector(firstVectorSlots);
    buildVector(secondVectorSlots);
    currentVector = firstVectorSlots.data();
    nextVector = secondVectorSlots.data();
    announceComputation();
}

std::size_t iterationThreads() {
    auto threads = static_cast<std::size_t>(std::max(threadCount, std::int32_t{1}));
    return std::min(threads, static_cast<std::size_t>(rowCount()));
}

UnknownOrder chooseIterationOrder() {
    return chooseUnknownOrder(iterationThreads());
}

void iterate(const IterationObserver& observer) {
    iterate(chooseIterationOrder(), observer);
}

void iterate(const UnknownOrder& order, const IterationObserver& observer) {
    // The starting sum of the first equation in every iteration; never released.
    Polynomial constantOne = newTerm(0, 1.0);
    std::size_t threads = iterationThreads();
    KernelMatrix matrix = buildKernelMatrix(order, threads);
    discardMatrix();
    std::int64_t maxDegree = truncationOrder >= 0 ? truncationOrder : noDegreeLimit;
    moveSlots(currentVector, order.positionOf);
    moveSlots(nextVector, order.positionOf);
    // From the second iteration on, nextVector holds the vector read in the iteration
    // before. Its Terms are given back row by row by the thread that overwrites the
    // row, rather than in a pass between iterations; the last one after the run.
    bool nextIsSpent = false;
    std::vector<std::int64_t> rowWork = entryWork(matrix);
    runIterations(
        rowWork, order.partStart, iterationCount, threads,
        [&](RowRange range) {
            const VectorSlot* current = currentVector;
            VectorSlot* next = nextVector;
            bool releaseSpent = nextIsSpent;
            for (std::size_t row = range.begin; row < range.end; ++row) {
                if (releaseSpent) {
                    memoryAccount() -= termWeight * next[row].polynomial.termCount;
                }
                rowWork[row] = computeComponent(matrix, row, current, constantOne, maxDegree,
                                                next[row].polynomial);
            }
        },
        [&](std::int32_t done) {
            std::swap(currentVector, nextVector);
            nextIsSpent = true;
            if (observer) {
                observer(done, iterationCount);
            }
        });
    moveSlots(currentVector, order.unknownAt);
    if (nextIsSpent) {
        releaseVector(nextVector);
    } else {
        moveSlots(nextVector, order.unknownAt);
    }
}
