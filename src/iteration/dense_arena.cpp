/*
 * Hands out runs of doubles from a list of chunks by moving a fill position forward. A request
 * that does not fit moves on to the next chunk, and a new chunk is allocated only past the last
 * one. Rewinding resets the position alone, so the next round fills the same memory again, and the
 * prefetch mark is reset whenever the chunk changes.
 */
#include "iteration/dense_arena.h"

#include <algorithm>

#include "iteration/write_prefetch.h"

namespace {

// The first chunk's size, in slots (32 KB).
constexpr std::size_t firstChunkSlots = 4096;

std::size_t totalSlots(const DenseArena& arena) {
    std::size_t total = 0;
    for (const ArenaChunk& chunk : arena.chunks) {
        total += chunk.size;
    }
    return total;
}

}  // namespace

double* takeSlots(DenseArena& arena, std::size_t count) {
    count = std::max<std::size_t>(count, 1);
    // The tail of a chunk passed over here stays unused until the rewind. Since used never exceeds
    // size, the unsigned subtraction cannot wrap.
    while (arena.chunk < arena.chunks.size() &&
           arena.chunks[arena.chunk].size - arena.used < count) {
        ++arena.chunk;
        arena.used = 0;
        arena.askedUpTo = 0;
    }
    if (arena.chunk == arena.chunks.size()) {
        // Half of what the arena holds: a few chunks, little of them unused.
        std::size_t size = std::max({count, firstChunkSlots, totalSlots(arena) / 2});
        // Growing the vector moves only the owning pointers, so slots handed out earlier keep
        // their addresses.
        arena.chunks.push_back({std::make_unique_for_overwrite<double[]>(size), size});
        arena.used = 0;
        arena.askedUpTo = 0;
    }
    double* slots = arena.chunks[arena.chunk].slots.get() + arena.used;
    arena.used += count;
    return slots;
}

void askAheadForWriting(DenseArena& arena, std::size_t ahead) {
    if (arena.chunk == arena.chunks.size()) {
        return;
    }
    const ArenaChunk& chunk = arena.chunks[arena.chunk];
    // Starts at the higher mark, so slots already asked for or already taken are not asked for
    // again.
    std::size_t from = std::max(arena.askedUpTo, arena.used);
    std::size_t to = std::min(chunk.size, arena.used + ahead);
    for (std::size_t slot = from; slot < to; slot += 8) {  // 8 doubles to a 64-byte line
        prefetchForWriting(chunk.slots.get() + slot);
    }
    arena.askedUpTo = std::max(from, to);
}

void rewindArena(DenseArena& arena) {
    arena.chunk = 0;
    arena.used = 0;
    arena.askedUpTo = 0;
}
