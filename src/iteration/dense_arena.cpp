#include "iteration/dense_arena.h"

#include <algorithm>

namespace {

// The first chunk's size, in slots (32 KB).
constexpr std::size_t firstChunkSlots = 4096;

std::size_t totalSlots(const DenseArena& arena) {
    std::size_t total = 0;
    for (std::size_t size : arena.chunkSizes) {
        total += size;
    }
    return total;
}

void addChunk(DenseArena& arena, std::size_t slots) {
    arena.chunks.push_back(std::make_unique_for_overwrite<double[]>(slots));
    arena.chunkSizes.push_back(slots);
}

}  // namespace

double* takeSlots(DenseArena& arena, std::size_t count) {
    count = std::max<std::size_t>(count, 1);
    while (arena.chunk < arena.chunks.size() &&
           arena.chunkSizes[arena.chunk] - arena.used < count) {
        ++arena.chunk;
        arena.used = 0;
    }
    if (arena.chunk == arena.chunks.size()) {
        // Half of what the arena holds: a few chunks, little of them unused.
        addChunk(arena, std::max({count, firstChunkSlots, totalSlots(arena) / 2}));
        arena.used = 0;
    }
    double* slots = arena.chunks[arena.chunk].get() + arena.used;
    arena.used += count;
    return slots;
}

void rewindArena(DenseArena& arena) {
    arena.chunk = 0;
    arena.used = 0;
}
