#include "FlowSums.h"

#include "core/program/VectorState.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
// SLEEF's AVX2 exp, 1 ulp. Its header declares it only to code built for AVX
// throughout; here only the functions below are, and only they call it.
extern "C" __m256d Sleef_expd4_u10avx2(__m256d);
#endif

FlowSums scalarFlowSums(std::span<const float> years, std::span<const float> amounts,
                        std::span<const float> weighted, double lnX) {
    FlowSums sums;
    for (std::size_t i = 0; i < years.size(); ++i) {
        const double grown = std::exp(double(years[i]) * lnX);
        sums.sum += grown * double(amounts[i]);
        sums.weighted += grown * double(weighted[i]);
    }
    return sums;
}

#if defined(__x86_64__)

bool hasVectorFlowSums() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

namespace {

__attribute__((target("avx2,fma"))) double across(__m256d lanes) {
    const __m128d half = _mm_add_pd(_mm256_castpd256_pd128(lanes), _mm256_extractf128_pd(lanes, 1));
    return _mm_cvtsd_f64(_mm_add_sd(half, _mm_unpackhi_pd(half, half)));
}

__attribute__((target("avx2,fma"))) FlowSums avx2FlowSums(const float* years, const float* amounts,
                                                          const float* weighted, std::size_t count, double lnX) {
    const __m256d ln = _mm256_set1_pd(lnX);
    __m256d sum = _mm256_setzero_pd();
    __m256d weightedSum = _mm256_setzero_pd();
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d grown = Sleef_expd4_u10avx2(_mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(years + i)), ln));
        sum = _mm256_fmadd_pd(grown, _mm256_cvtps_pd(_mm_loadu_ps(amounts + i)), sum);
        weightedSum = _mm256_fmadd_pd(grown, _mm256_cvtps_pd(_mm_loadu_ps(weighted + i)), weightedSum);
    }
    FlowSums sums{across(sum), across(weightedSum)};
    _mm256_zeroupper();
    for (; i < count; ++i) {
        const double grown = std::exp(double(years[i]) * lnX);
        sums.sum += grown * double(amounts[i]);
        sums.weighted += grown * double(weighted[i]);
    }
    return sums;
}

} // namespace

FlowSums vectorFlowSums(std::span<const float> years, std::span<const float> amounts,
                        std::span<const float> weighted, double lnX) {
    return avx2FlowSums(years.data(), amounts.data(), weighted.data(), years.size(), lnX);
}

#else

bool hasVectorFlowSums() { return false; }

FlowSums vectorFlowSums(std::span<const float> years, std::span<const float> amounts,
                        std::span<const float> weighted, double lnX) {
    return scalarFlowSums(years, amounts, weighted, lnX);
}

#endif

FlowSums flowSums(std::span<const float> years, std::span<const float> amounts, std::span<const float> weighted,
                  double lnX) {
    if (hasVectorFlowSums())
        return vectorFlowSums(years, amounts, weighted, lnX);
    // Whatever left the vector registers' upper halves in use would slow glibc's exp tenfold.
    clearUpperVectorState();
    return scalarFlowSums(years, amounts, weighted, lnX);
}
