#pragma once

#include <span>

// The sums every rate solve evaluates again and again, over the flows of an
// account at a growth factor x (given as ln x): Σ a·x^t and Σ a·t·x^t, with
// t in years to the end date. Most of a solve's time is the exp of each term.
struct FlowSums {
    double sum = 0;
    double weighted = 0;
};

// With the vectorised exp where the processor has AVX2 and FMA, else the scalar one.
FlowSums flowSums(std::span<const float> years, std::span<const float> amounts, std::span<const float> weighted,
                  double lnX);

// Each kernel on its own, for the comparisons of tests and the benchmark.
using FlowSumsKernel = FlowSums (*)(std::span<const float>, std::span<const float>, std::span<const float>, double);
FlowSums scalarFlowSums(std::span<const float> years, std::span<const float> amounts,
                        std::span<const float> weighted, double lnX);
bool hasVectorFlowSums();
FlowSums vectorFlowSums(std::span<const float> years, std::span<const float> amounts,
                        std::span<const float> weighted, double lnX);
