#pragma once

#include <span>

// The sums every rate solve evaluates again and again; most of a solve's
// time is the exp of each term. Each comes as a scalar kernel and a
// vectorised one (SLEEF's exp, where the processor has AVX-512, or AVX2 and
// FMA); both give the same stored rates.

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

struct RateKernels {
    FlowSumsKernel flows;
    ExpSumKernel exponentials;
};
inline constexpr RateKernels ScalarKernels{scalarFlowSums, scalarExpSum};
inline constexpr RateKernels VectorKernels{vectorFlowSums, vectorExpSum};

// Whether this processor runs the vector kernels (elsewhere they are the scalar ones).
bool hasVectorKernels();
// The vector kernels where the processor has them, else the scalar ones.
const RateKernels& bestRateKernels();
