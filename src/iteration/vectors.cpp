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

// The dialogue's vectors; currentVector and nextVector point into them.
IterationVectors dialogueVectors;

SolutionVector& vectorAt(IterationVectors& vectors, const VectorSlot* first) {
    return first == vectors.first.slots.data() ? vectors.first : vectors.second;
}

void buildVector(SolutionVector& vector, std::size_t slotCount, std::int64_t& memory) {
    std::vector<VectorSlot>& slots = vector.slots;
    slots.assign(std::max<std::size_t>(slotCount, 1), VectorSlot{});
    for (std::size_t index = 0; index + 1 < slots.size(); ++index) {
        slots[index].next = &slots[index + 1];
    }
    memory += vectorSlotWeight * static_cast<std::int64_t>(slots.size());
    vector.arenas.clear();
    vector.arenas.resize(1);
    setConstantOne(slots[0].polynomial, vector.arenas[0]);
    memory += termWeight;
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
void releaseVector(IterationVectors& vectors, VectorSlot* first, std::int64_t& memory) {
    for (VectorSlot* slot = first; slot != nullptr; slot = slot->next) {
        memory -= termWeight * slot->polynomial.termCount;
        clearComponent(slot->polynomial);
    }
    vectorAt(vectors, first).arenas.clear();
}

std::size_t threadsForRows(std::int32_t threadsAsked, std::size_t rows) {
    auto threads = static_cast<std::size_t>(std::max(threadsAsked, std::int32_t{1}));
    return std::min(threads, rows);
}

}  // namespace

std::size_t vectorSlotsOf(const SystemView& system) {
    return static_cast<std::size_t>(system.unknownCount > 1 ? system.unknownCount : 1);
}

namespace {

// Sets the calling thread's account of Terms for its lifetime, and puts back the one
// before.
class ThreadAccountScope {
  public:
    explicit ThreadAccountScope(std::int64_t& account) : before_(memoryAccount()) {
        setThreadMemoryAccount(&account);
    }
    ThreadAccountScope(const ThreadAccountScope&) = delete;
    ThreadAccountScope& operator=(const ThreadAccountScope&) = delete;
    ~ThreadAccountScope() { setThreadMemoryAccount(&before_); }

  private:
    std::int64_t& before_;
};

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

void announceComputation() {
    consoleWrite("\n\n\n**************** COMPUTATION IN PROGRESS!!! ****************\n\n");
}

void buildVectors(IterationVectors& vectors, std::size_t slots, std::int64_t& memory) {
    buildVector(vectors.first, slots, memory);
    buildVector(vectors.second, slots, memory);
    vectors.current = vectors.first.slots.data();
    vectors.next = vectors.second.slots.data();
}

void releaseVectors(IterationVectors& vectors, std::int64_t& memory) {
    for (SolutionVector* vector : {&vectors.first, &vectors.second}) {
        if (!vector->slots.empty()) {
            releaseVector(vectors, vector->slots.data(), memory);
        }
    }
}

void createVectors() {
    buildVectors(dialogueVectors, vectorSlotsOf(installedSystem()), usedMemory);
    currentVector = dialogueVectors.current;
    nextVector = dialogueVectors.next;
    announceComputation();
}

UnknownOrder chooseIterationOrder(const SystemView& system, std::int32_t threads) {
    return chooseUnknownOrder(system.rows, threadsForRows(threads, vectorSlotsOf(system)));
}

void iterate(std::int32_t threads, std::int64_t order, const IterationObserver& observer) {
    iterate(chooseIterationOrder(installedSystem(), threads), threads, order, observer);
}

void iterate(const UnknownOrder& order, std::int32_t threads, std::int64_t degreeLimit,
             const IterationObserver& observer) {
    const IterationRun run{installedSystem(), iterationCount, threads, degreeLimit, nullptr,
                           observer};
    MatrixRecords records = detachMatrix();
    dialogueVectors.current = currentVector;
    dialogueVectors.next = nextVector;
    iterateVectors(run, order, dialogueVectors, usedMemory, &records);
    currentVector = dialogueVectors.current;
    nextVector = dialogueVectors.next;
}

bool iterateVectors(const IterationRun& run, const UnknownOrder& order,
                    IterationVectors& vectors, std::int64_t& memory,
                    MatrixRecords* recordsToGiveBack) {
    ThreadAccountScope account(memory);
    // The starting sum of the first equation in every iteration; never released.
    Polynomial constantOne = newTerm(0, 1.0);
    const std::int32_t iterations = run.iterations;  // the run's count
    std::size_t threads = threadsForRows(run.threads, vectorSlotsOf(run.system));
    // One team lays out the matrix and runs the iterations, its member m the thread of
    // part m in both.
    StandingTeam team(threads);
    KernelMatrix matrix = buildKernelMatrix(run.system.rows, order, team);
    std::int64_t maxDegree = run.degreeLimit >= 0 ? run.degreeLimit : noDegreeLimit;
    VectorSlot*& readVector = vectors.current;
    VectorSlot*& writtenVector = vectors.next;
    moveSlots(readVector, order.positionOf);
    moveSlots(writtenVector, order.positionOf);
    // From the second iteration on, writtenVector holds the vector read in the iteration
    // before. Its Terms are given back row by row by the thread that overwrites the
    // row, rather than in a pass between iterations; the last one after the run.
    bool nextIsSpent = false;
    std::vector<std::int64_t> rowWork = entryWork(matrix);
    if (iterations > 0) {
        prepareForWriting(vectorAt(vectors, writtenVector), threads);
    }
    // The last iteration writes the component of each row at its unknown's slot in the
    // file's order, so that the result need not be moved back (0.4 ms of the 8-thread
    // run of the width-15 strip). Each slot is still written once, and the spent
    // component that it held is given back as before.
    const std::uint32_t* fileSlots = order.unknownAt.data();
    const std::uint32_t* slotOfRow = iterations == 1 ? fileSlots : nullptr;  // null: r's is r
    auto computeRows = [&](RowRange range, std::size_t member) {
        const VectorSlot* current = readVector;
        VectorSlot* next = writtenVector;
        DenseArena& arena = vectorAt(vectors, next).arenas[member];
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
    bool stopped = false;
    auto finishIteration = [&](std::int32_t done) {
        std::swap(readVector, writtenVector);
        nextIsSpent = true;
        if (done < iterations) {
            prepareForWriting(vectorAt(vectors, writtenVector), threads);
        }
        if (done + 1 == iterations) {
            slotOfRow = fileSlots;
        }
        if (run.observer) {
            run.observer(done, iterations);
        }
        stopped = done < iterations && run.stop != nullptr &&
                  run.stop->load(std::memory_order_relaxed);
        return !stopped;
    };
    // The reader's records are given back beside the first iterations when a processor
    // is free for it, else before them: on 8 threads, before them, it took 1.5 % of the
    // time of the width-15 domino strip and of the width-13 monomer-dimer strip.
    TermChain readerTerms;
    auto giveBackRecords = [&]() {
        if (recordsToGiveBack != nullptr) {
            readerTerms = disposeRecords(std::move(*recordsToGiveBack));
        }
    };
    auto runAll = [&]() {
        runIterations(rowWork, order.partStart, iterations, team, computeRows,
                      finishIteration, memory);
    };
    try {
        if (recordsToGiveBack == nullptr) {
            runAll();
        } else if (threads < static_cast<std::size_t>(allowedProcessorCount())) {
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
    if (nextIsSpent) {  // readVector was written by the last iteration
        releaseVector(vectors, writtenVector, memory);
    } else {
        moveSlots(readVector, order.unknownAt);
        moveSlots(writtenVector, order.unknownAt);
    }
    return !stopped;
}
