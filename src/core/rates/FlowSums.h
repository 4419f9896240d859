#pragma once

#include "core/money/Money.h"

#include <optional>
#include <span>

// The arithmetic a rate solve does once for every flow: its terms, and the
// sums it evaluates again and again, where most of a solve's time is the exp
// of each term. Each comes as a scalar kernel and a vectorised one (SLEEF's
// exp, where the processor has AVX-512, or AVX2 and FMA); both give the same
// stored rates.

// Over the flows of an account at a growth factor x (given as ln x): Σ a·x^t
// and Σ a·t·x^t, with t in years to the end date.
struct FlowSums {
    double sum = 0;
    double weighted = 0;
};
using FlowSumsKernel = FlowSums (*)(std::span<const float> years, std::span<const float> amounts,
                                    std::span<const float> weighted, double lnX);
FlowSums scalarFlowSums(std::span<const float> years, std::span<const float> amounts,
                        std::span<const float> weighted, double lnX);
FlowSums vectorFlowSums(std::span<const float> years, std::span<const float> amounts,
                        std::span<const float> weighted, double lnX);

// Over the terms of the exact equation: Σ c·exp(e·u − shift).
using ExpSumKernel = double (*)(std::span<const double> exponents, std::span<const double> coefficients, double u,
                                double shift);
double scalarExpSum(std::span<const double> exponents, std::span<const double> coefficients, double u, double shift);
double vectorExpSum(std::span<const double> exponents, std::span<const double> coefficients, double u, double shift);

// Each flow as the sums take it: years to the end date, amount, and their
// product, all as floats. The vector kernel (AVX-512) rounds exactly alike.
using FlowTermsKernel = void (*)(qint64 endDay, std::span<const qint64> days, std::span<const Money> amounts,
                                 std::span<float> years, std::span<float> amountsOut, std::span<float> weighted);
void scalarFlowTerms(qint64 endDay, std::span<const qint64> days, std::span<const Money> amounts,
                     std::span<float> years, std::span<float> amountsOut, std::span<float> weighted);
void vectorFlowTerms(qint64 endDay, std::span<const qint64> days, std::span<const Money> amounts,
                     std::span<float> years, std::span<float> amountsOut, std::span<float> weighted);

// The flows' amounts (as floats) summed as Money, each rounded to a
// ten-thousandth first; nullopt when the sum leaves Money's range.
using AmountSumKernel = std::optional<Money> (*)(std::span<const float> amounts);
std::optional<Money> scalarAmountSum(std::span<const float> amounts);
std::optional<Money> vectorAmountSum(std::span<const float> amounts);

// Each value divided by the divisor, rounded as one division is.
using DivideKernel = void (*)(std::span<double> values, double divisor);
void scalarDivide(std::span<double> values, double divisor);
void vectorDivide(std::span<double> values, double divisor);

struct RateKernels {
    FlowTermsKernel terms;
    FlowSumsKernel flows;
    ExpSumKernel exponentials;
    DivideKernel divide;
    AmountSumKernel amountSum;
};
inline constexpr RateKernels ScalarKernels{scalarFlowTerms, scalarFlowSums, scalarExpSum, scalarDivide,
                                           scalarAmountSum};
inline constexpr RateKernels VectorKernels{vectorFlowTerms, vectorFlowSums, vectorExpSum, vectorDivide,
                                           vectorAmountSum};

// Whether this processor runs the vector kernels (elsewhere they are the scalar ones).
bool hasVectorKernels();
// The vector kernels where the processor has them, else the scalar ones.
const RateKernels& bestRateKernels();
