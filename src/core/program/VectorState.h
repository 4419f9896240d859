#pragma once

// Library code that returns with the upper halves of the AVX registers still
// in use makes every later SSE instruction wait on them, glibc's exp among
// them: a run of arithmetic then takes ten times as long or more. Cleared
// before such a run, where the processor has AVX; elsewhere nothing is done.
inline void clearUpperVectorState() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        __asm__ volatile("vzeroupper" ::: "memory");
#endif
}
