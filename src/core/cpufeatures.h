#pragma once
// What the processor offers the scans: their wide loops are chosen once, at run time, so one build
// runs on every x86-64 processor.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FOLIARIUM_AVX2_SEARCH 1

namespace cpu {
inline bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
} // namespace cpu
#endif
