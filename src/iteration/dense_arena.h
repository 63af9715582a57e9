// Where the dense coefficients of a solution vector's components lie. Each thread of
// the iteration writes the components it computes into an arena of its own, one after
// the other in the order it computes them, so that a thread's components lie together
// in the order of its rows, with no slack between them and no allocation per
// component. Every component of the vector that an iteration writes is rewritten in
// it, so the vector's arenas are rewound before the iteration and nothing in them
// outlives it but what it writes.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

struct ArenaChunk {
    std::unique_ptr<double[]> slots;
    std::size_t size = 0;
};

// Alone on its cache lines: each thread's arena is written at every component.
struct alignas(64) DenseArena {
    std::vector<ArenaChunk> chunks;
    std::size_t chunk = 0;  // the chunk being filled
    std::size_t used = 0;   // its slots taken
    std::size_t askedUpTo = 0;  // the chunk's slots below it were asked for writing
};

// `count` slots (at least 1), not initialised, valid until the arena is rewound or
// released.
double* takeSlots(DenseArena& arena, std::size_t count);

// Asks for writing the lines of the current chunk's next `ahead` slots not yet asked
// for, the slots that the thread's next components will take.
void askAheadForWriting(DenseArena& arena, std::size_t ahead);

// Makes every slot free again, keeping the chunks: the components grow slowly from
// one iteration to the next, so an arena soon holds what its thread writes, and no
// chunk is given back while the threads run (which would stop them all to update
// their address translations).
void rewindArena(DenseArena& arena);
