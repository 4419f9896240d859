#include "FlowSums.h"

#include "core/program/VectorState.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
// SLEEF's AVX2 and AVX-512 exp, 1 ulp. Its header declares them only to code
// built for AVX throughout; here only the functions below are, and only they call them.
extern "C" __m256d Sleef_expd4_u10avx2(__m256d);
extern "C" __m512d Sleef_expd8_u10avx512f(__m512d);
#endif

FlowSums scalarFlowSums(std::span<const float> years, std::span<const float> amounts,
                        std::span<const float> weighted, double lnX) {
    // Vector registers' upper halves left in use would slow glibc's exp tenfold.
    clearUpperVectorState();
    FlowSums sums;
    for (std::size_t i = 0; i < years.size(); ++i) {
        const double grown = std::exp(double(years[i]) * lnX);
        sums.sum += grown * double(amounts[i]);
        sums.weighted += grown * double(weighted[i]);
    }
    return sums;
}

double scalarExpSum(std::span<const double> exponents, std::span<const double> coefficients, double u, double shift) {
    clearUpperVectorState();
    double sum = 0;
    for (std::size_t k = 0; k < exponents.size(); ++k)
        sum += coefficients[k] * std::exp(exponents[k] * u - shift);
    return sum;
}

#if defined(__x86_64__)

namespace {

bool hasAvx512() {
    static const bool has = __builtin_cpu_supports("avx512f");
    return has;
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

__attribute__((target("avx2,fma"))) double across(__m256d lanes) {
    const __m128d half = _mm_add_pd(_mm256_castpd256_pd128(lanes), _mm256_extractf128_pd(lanes, 1));
    return _mm_cvtsd_f64(_mm_add_sd(half, _mm_unpackhi_pd(half, half)));
}

// Each kernel: whole vectors first, then what is left one by one.
// GCC 12's own AVX-512 conversions warn of their undefined starting value.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f"))) FlowSums avx512FlowSums(std::span<const float> years, std::span<const float> amounts,
                                                           std::span<const float> weighted, double lnX) {
    const __m512d ln = _mm512_set1_pd(lnX);
    __m512d sum = _mm512_setzero_pd(), weightedSum = _mm512_setzero_pd();
    std::size_t i = 0;
    for (; i + 8 <= years.size(); i += 8) {
        const __m512d grown = Sleef_expd8_u10avx512f(_mm512_mul_pd(_mm512_cvtps_pd(_mm256_loadu_ps(&years[i])), ln));
        sum = _mm512_fmadd_pd(grown, _mm512_cvtps_pd(_mm256_loadu_ps(&amounts[i])), sum);
        weightedSum = _mm512_fmadd_pd(grown, _mm512_cvtps_pd(_mm256_loadu_ps(&weighted[i])), weightedSum);
    }
    FlowSums sums{_mm512_reduce_add_pd(sum), _mm512_reduce_add_pd(weightedSum)};
    _mm256_zeroupper();
    const FlowSums rest = scalarFlowSums(years.subspan(i), amounts.subspan(i), weighted.subspan(i), lnX);
    return {sums.sum + rest.sum, sums.weighted + rest.weighted};
}

#pragma GCC diagnostic pop

__attribute__((target("avx2,fma"))) FlowSums avx2FlowSums(std::span<const float> years, std::span<const float> amounts,
                                                          std::span<const float> weighted, double lnX) {
    const __m256d ln = _mm256_set1_pd(lnX);
    __m256d sum = _mm256_setzero_pd(), weightedSum = _mm256_setzero_pd();
    std::size_t i = 0;
    for (; i + 4 <= years.size(); i += 4) {
        const __m256d grown = Sleef_expd4_u10avx2(_mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(&years[i])), ln));
        sum = _mm256_fmadd_pd(grown, _mm256_cvtps_pd(_mm_loadu_ps(&amounts[i])), sum);
        weightedSum = _mm256_fmadd_pd(grown, _mm256_cvtps_pd(_mm_loadu_ps(&weighted[i])), weightedSum);
    }
    FlowSums sums{across(sum), across(weightedSum)};
    _mm256_zeroupper();
    const FlowSums rest = scalarFlowSums(years.subspan(i), amounts.subspan(i), weighted.subspan(i), lnX);
    return {sums.sum + rest.sum, sums.weighted + rest.weighted};
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f"))) double avx512ExpSum(std::span<const double> exponents,
                                                       std::span<const double> coefficients, double u, double shift) {
    const __m512d at = _mm512_set1_pd(u), less = _mm512_set1_pd(shift);
    __m512d sum = _mm512_setzero_pd();
    std::size_t k = 0;
    for (; k + 8 <= exponents.size(); k += 8) {
        const __m512d power = _mm512_fmsub_pd(_mm512_loadu_pd(&exponents[k]), at, less);
        sum = _mm512_fmadd_pd(_mm512_loadu_pd(&coefficients[k]), Sleef_expd8_u10avx512f(power), sum);
    }
    const double whole = _mm512_reduce_add_pd(sum);
    _mm256_zeroupper();
    return whole + scalarExpSum(exponents.subspan(k), coefficients.subspan(k), u, shift);
}

#pragma GCC diagnostic pop

__attribute__((target("avx2,fma"))) double avx2ExpSum(std::span<const double> exponents,
                                                      std::span<const double> coefficients, double u, double shift) {
    const __m256d at = _mm256_set1_pd(u), less = _mm256_set1_pd(shift);
    __m256d sum = _mm256_setzero_pd();
    std::size_t k = 0;
    for (; k + 4 <= exponents.size(); k += 4) {
        const __m256d power = _mm256_fmsub_pd(_mm256_loadu_pd(&exponents[k]), at, less);
        sum = _mm256_fmadd_pd(_mm256_loadu_pd(&coefficients[k]), Sleef_expd4_u10avx2(power), sum);
    }
    const double whole = across(sum);
    _mm256_zeroupper();
    return whole + scalarExpSum(exponents.subspan(k), coefficients.subspan(k), u, shift);
}

} // namespace

bool hasVectorKernels() { return hasAvx512() || hasAvx2(); }

FlowSums vectorFlowSums(std::span<const float> years, std::span<const float> amounts,
                        std::span<const float> weighted, double lnX) {
    if (hasAvx512())
        return avx512FlowSums(years, amounts, weighted, lnX);
    if (hasAvx2())
        return avx2FlowSums(years, amounts, weighted, lnX);
    return scalarFlowSums(years, amounts, weighted, lnX);
}

double vectorExpSum(std::span<const double> exponents, std::span<const double> coefficients, double u, double shift) {
    if (hasAvx512())
        return avx512ExpSum(exponents, coefficients, u, shift);
    if (hasAvx2())
        return avx2ExpSum(exponents, coefficients, u, shift);
    return scalarExpSum(exponents, coefficients, u, shift);
}

#else

bool hasVectorKernels() { return false; }

FlowSums vectorFlowSums(std::span<const float> years, std::span<const float> amounts,
                        std::span<const float> weighted, double lnX) {
    return scalarFlowSums(years, amounts, weighted, lnX);
}

double vectorExpSum(std::span<const double> exponents, std::span<const double> coefficients, double u, double shift) {
    return scalarExpSum(exponents, coefficients, u, shift);
}

#endif

const RateKernels& bestRateKernels() { return hasVectorKernels() ? VectorKernels : ScalarKernels; }
