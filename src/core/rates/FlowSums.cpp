/*
 * Implements the per-flow arithmetic of a rate solve: turning days and Money amounts into float
 * years, amounts and their products, summing the flows grown at ln x, summing c·exp(e·u − shift),
 * dividing in place, and summing float amounts as Money. Each x86-64 vector kernel works through
 * whole 8-lane AVX-512 or 4-lane AVX2 vectors, clears the upper register state, then passes the
 * leftover tail to the matching scalar kernel as subspans. The public vector functions choose a
 * kernel at run time from cached processor-feature checks and fall back to scalar. Other targets
 * forward every vector function to its scalar kernel.
 */
#include "FlowSums.h"

#include "core/program/VectorState.h"

#include <cmath>
#include <stdexcept>

#if defined(__x86_64__)
#include <immintrin.h>
// SLEEF's AVX2 and AVX-512 exp, 1 ulp. Its header declares them only to code
// built for AVX throughout; here only the functions below are, and only they call them.
extern "C" __m256d Sleef_expd4_u10avx2(__m256d);
extern "C" __m512d Sleef_expd8_u10avx512f(__m512d);
#endif

// Each x^t is taken as exp(t·ln x) in double from the float inputs; the loop runs over years, so
// amounts and weighted must be at least as long. Example: t = 2 and lnX = ln 1.1 give grown =
// 1.21, so an amount of 100 adds 121 to sum and a weighted value of 200 adds 242.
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

// The loop length comes from the years span; days, amounts and the other outputs must be at least
// that long. Years are divided in double and then narrowed, and weighted multiplies the already
// narrowed floats. Example: endDay − day = 730.5 gives 2.0 years.
void scalarFlowTerms(qint64 endDay, std::span<const qint64> days, std::span<const Money> amounts,
                     std::span<float> years, std::span<float> amountsOut, std::span<float> weighted) {
    for (std::size_t i = 0; i < years.size(); ++i) {
        amountsOut[i] = float(amounts[i].toDouble());
        years[i] = float(double(endDay - days[i]) / 365.25);
        weighted[i] = amountsOut[i] * years[i];
    }
}

namespace {

// Added one by one to what was summed before, as the scalar sum adds them.
std::optional<Money> addAmounts(Money sum, std::span<const float> amounts) {
    // Any overflow_error from converting an amount or from an addition drops the partial sum and
    // yields nullopt.
    try {
        for (float a : amounts)
            sum = sum + Money::fromDouble(a);
        return sum;
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

} // namespace

// Starts from a zero Money, so an empty span sums to Money().
std::optional<Money> scalarAmountSum(std::span<const float> amounts) { return addAmounts(Money(), amounts); }

void scalarDivide(std::span<double> values, double divisor) {
    for (double& value : values)
        value /= divisor;
}

// Subtracting shift inside the exponent scales every term by exp(−shift), which keeps large
// exponentials finite. Empty spans sum to 0.
double scalarExpSum(std::span<const double> exponents, std::span<const double> coefficients, double u, double shift) {
    clearUpperVectorState();
    double sum = 0;
    for (std::size_t k = 0; k < exponents.size(); ++k)
        sum += coefficients[k] * std::exp(exponents[k] * u - shift);
    return sum;
}

#if defined(__x86_64__)

namespace {

// The function-local static runs the processor query once; later calls only read the cached flag.
bool hasAvx512() {
    static const bool has = __builtin_cpu_supports("avx512f");
    return has;
}

// AVX-512DQ counts only where the AVX-512F check also passes.
bool hasAvx512dq() {
    static const bool has = hasAvx512() && __builtin_cpu_supports("avx512dq");
    return has;
}

bool hasAvx2() {
    // The AVX2 kernels use fused multiply-add intrinsics, so both features must be present.
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

// Horizontal sum of four doubles: the high 128-bit half is added to the low half, then the two
// remaining lanes are added, i.e. (l0 + l2) + (l1 + l3).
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
    // Eight floats (256 bits) are loaded per step and widened to double, so each lane gets the
    // same double values as the scalar loop. Its sums build up in eight lane totals that are
    // reduced at the end.
    const __m512d ln = _mm512_set1_pd(lnX);
    __m512d sum = _mm512_setzero_pd(), weightedSum = _mm512_setzero_pd();
    std::size_t i = 0;
    // The bound i + 8 <= size keeps loads inside the spans. With 13 flows the loop takes 0–7, and
    // 8–12 go to the scalar tail.
    for (; i + 8 <= years.size(); i += 8) {
        const __m512d grown = Sleef_expd8_u10avx512f(_mm512_mul_pd(_mm512_cvtps_pd(_mm256_loadu_ps(&years[i])), ln));
        sum = _mm512_fmadd_pd(grown, _mm512_cvtps_pd(_mm256_loadu_ps(&amounts[i])), sum);
        weightedSum = _mm512_fmadd_pd(grown, _mm512_cvtps_pd(_mm256_loadu_ps(&weighted[i])), weightedSum);
    }
    FlowSums sums{_mm512_reduce_add_pd(sum), _mm512_reduce_add_pd(weightedSum)};
    // Upper register state is cleared before scalar code runs exp on the tail.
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
    // Four floats per step, widened to four doubles; with 6 flows the loop takes 0–3 and the
    // scalar tail takes 4–5.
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
// Rounded as Money::fromDouble rounds (to nearest, ties to even). Summed in
// 64-bit lanes only where no sum can overflow: fewer than 2^20 flows of less
// than 2^40 ten-thousandths each; anything else is summed one by one.
__attribute__((target("avx512f,avx512dq"))) std::optional<Money> avx512AmountSum(std::span<const float> amounts) {
    // Below 2^20 flows of under 2^40 units each, any total stays under 2^60, well inside a signed
    // 64-bit lane.
    if (amounts.size() >= (std::size_t(1) << 20))
        return scalarAmountSum(amounts);
    const __m512d scale = _mm512_set1_pd(double(Money::Scale)), bound = _mm512_set1_pd(0x1p40);
    __m512i sum = _mm512_setzero_si512();
    std::size_t i = 0;
    for (; i + 8 <= amounts.size(); i += 8) {
        // Each float is widened, scaled to units and rounded to an integer while still a double.
        const __m512d units = _mm512_roundscale_pd(_mm512_mul_pd(_mm512_cvtps_pd(_mm256_loadu_ps(&amounts[i])), scale),
                                                   _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        // Not below the bound, or not a number.
        if (_mm512_cmp_pd_mask(_mm512_abs_pd(units), bound, _CMP_NLT_UQ) != 0) {
            _mm256_zeroupper();
            return scalarAmountSum(amounts);
        }
        // Integer-valued doubles below 2^40 convert to 64-bit integers exactly.
        sum = _mm512_add_epi64(sum, _mm512_cvtpd_epi64(units));
    }
    // The lane totals are reduced, then the tail under eight is added one by one through
    // addAmounts, which can still give nullopt.
    const std::int64_t whole = _mm512_reduce_add_epi64(sum);
    _mm256_zeroupper();
    return addAmounts(Money::fromUnits(whole), amounts.subspan(i));
}

// Vector division rounds each lane as one IEEE division, so the results match scalarDivide.
__attribute__((target("avx512f"))) void avx512Divide(std::span<double> values, double divisor) {
    const __m512d by = _mm512_set1_pd(divisor);
    std::size_t i = 0;
    for (; i + 8 <= values.size(); i += 8)
        _mm512_storeu_pd(&values[i], _mm512_div_pd(_mm512_loadu_pd(&values[i]), by));
    _mm256_zeroupper();
    scalarDivide(values.subspan(i), divisor);
}

// Division and the narrowing to float round as the scalar ones do.
static_assert(sizeof(Money) == sizeof(qint64));
// Each Money's 64 bits are loaded directly as signed integers and divided by Money::Scale; the
// static_assert above keeps that load the same width as a Money.
__attribute__((target("avx512f,avx512dq"))) void avx512FlowTerms(qint64 endDay, std::span<const qint64> days,
                                                                 std::span<const Money> amounts, std::span<float> years,
                                                                 std::span<float> amountsOut, std::span<float> weighted) {
    const __m512i end = _mm512_set1_epi64(endDay);
    const __m512d yearLength = _mm512_set1_pd(365.25), scale = _mm512_set1_pd(double(Money::Scale));
    std::size_t i = 0;
    for (; i + 8 <= years.size(); i += 8) {
        // The subtraction is on 64-bit integers, then converted to double, divided by 365.25 and
        // narrowed to float: the same steps as the scalar kernel.
        const __m512i elapsed = _mm512_sub_epi64(end, _mm512_loadu_si512(&days[i]));
        const __m256 t = _mm512_cvtpd_ps(_mm512_div_pd(_mm512_cvtepi64_pd(elapsed), yearLength));
        const __m256 a = _mm512_cvtpd_ps(_mm512_div_pd(_mm512_cvtepi64_pd(_mm512_loadu_si512(&amounts[i])), scale));
        _mm256_storeu_ps(&years[i], t);
        _mm256_storeu_ps(&amountsOut[i], a);
        // The float product of the narrowed amount and years, as in scalarFlowTerms.
        _mm256_storeu_ps(&weighted[i], _mm256_mul_ps(a, t));
    }
    _mm256_zeroupper();
    scalarFlowTerms(endDay, days.subspan(i), amounts.subspan(i), years.subspan(i), amountsOut.subspan(i),
                    weighted.subspan(i));
}

__attribute__((target("avx512f"))) double avx512ExpSum(std::span<const double> exponents,
                                                       std::span<const double> coefficients, double u, double shift) {
    const __m512d at = _mm512_set1_pd(u), less = _mm512_set1_pd(shift);
    __m512d sum = _mm512_setzero_pd();
    std::size_t k = 0;
    for (; k + 8 <= exponents.size(); k += 8) {
        // The fused multiply-subtract rounds e·u − shift once.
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
    // Reduced with across, then added to the scalar sum of the tail under four terms.
    const double whole = across(sum);
    _mm256_zeroupper();
    return whole + scalarExpSum(exponents.subspan(k), coefficients.subspan(k), u, shift);
}

} // namespace

// True with AVX-512F alone; without DQ the amount sum and the flow terms still run scalar.
bool hasVectorKernels() { return hasAvx512() || hasAvx2(); }

FlowSums vectorFlowSums(std::span<const float> years, std::span<const float> amounts,
                        std::span<const float> weighted, double lnX) {
    // AVX-512 is preferred when both paths are present.
    if (hasAvx512())
        return avx512FlowSums(years, amounts, weighted, lnX);
    if (hasAvx2())
        return avx2FlowSums(years, amounts, weighted, lnX);
    return scalarFlowSums(years, amounts, weighted, lnX);
}

std::optional<Money> vectorAmountSum(std::span<const float> amounts) {
    // The 64-bit integer conversions need AVX-512DQ, so with only AVX2 this and vectorFlowTerms
    // run scalar.
    if (hasAvx512dq())
        return avx512AmountSum(amounts);
    return scalarAmountSum(amounts);
}

void vectorDivide(std::span<double> values, double divisor) {
    // AVX2 has no divide kernel here, so only AVX-512 vectorises division.
    if (hasAvx512())
        return avx512Divide(values, divisor);
    scalarDivide(values, divisor);
}

void vectorFlowTerms(qint64 endDay, std::span<const qint64> days, std::span<const Money> amounts,
                     std::span<float> years, std::span<float> amountsOut, std::span<float> weighted) {
    if (hasAvx512dq())
        return avx512FlowTerms(endDay, days, amounts, years, amountsOut, weighted);
    scalarFlowTerms(endDay, days, amounts, years, amountsOut, weighted);
}

double vectorExpSum(std::span<const double> exponents, std::span<const double> coefficients, double u, double shift) {
    if (hasAvx512())
        return avx512ExpSum(exponents, coefficients, u, shift);
    if (hasAvx2())
        return avx2ExpSum(exponents, coefficients, u, shift);
    return scalarExpSum(exponents, coefficients, u, shift);
}

#else

// Without x86-64 every vector function below forwards to its scalar kernel.
bool hasVectorKernels() { return false; }

void vectorDivide(std::span<double> values, double divisor) { scalarDivide(values, divisor); }

std::optional<Money> vectorAmountSum(std::span<const float> amounts) { return scalarAmountSum(amounts); }

void vectorFlowTerms(qint64 endDay, std::span<const qint64> days, std::span<const Money> amounts,
                     std::span<float> years, std::span<float> amountsOut, std::span<float> weighted) {
    scalarFlowTerms(endDay, days, amounts, years, amountsOut, weighted);
}

FlowSums vectorFlowSums(std::span<const float> years, std::span<const float> amounts,
                        std::span<const float> weighted, double lnX) {
    return scalarFlowSums(years, amounts, weighted, lnX);
}

double vectorExpSum(std::span<const double> exponents, std::span<const double> coefficients, double u, double shift) {
    return scalarExpSum(exponents, coefficients, u, shift);
}

#endif

// Decided on each call; on x86-64 the feature checks behind it are cached after the first call.
const RateKernels& bestRateKernels() { return hasVectorKernels() ? VectorKernels : ScalarKernels; }
