// Asking for a cache line that the thread is about to write. On several threads most
// lines that an iteration writes were read by other cores in the iteration before,
// which still hold copies: a store to such a line waits until they are given up, and
// stores that wait fill the core's store buffer and stop the row's loads behind them.
// Asked for with write intent well before the stores, the line is taken over while
// the thread computes.
#pragma once

inline void prefetchForWriting(const void* address) {
#if defined(__x86_64__)
    // PREFETCHW: on every 64-bit AMD processor and on Intel's since Broadwell; the
    // earlier ones execute it as a no-op. The builtin emits it only when the build
    // targets such a processor, and a read-intent prefetch otherwise.
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address, 1, 3);
#endif
}
