// Kernels built twice, for AVX2 and for any x86-64 processor, the loader choosing the
// copy for the processor it runs on. A build under ThreadSanitizer has one copy only:
// the loader runs the choosing function before the sanitizer's runtime has started,
// and that function, instrumented, crashes the program before main.
#pragma once

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KELVORANT_UNDER_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define KELVORANT_UNDER_THREAD_SANITIZER 1
#endif

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__AVX2__) && \
    !defined(KELVORANT_UNDER_THREAD_SANITIZER)
#define KELVORANT_CLONED_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define KELVORANT_CLONED_KERNEL
#endif
