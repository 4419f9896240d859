/*
 * A fixed table of 150 currencies, each a code, a name and a factor kept as exact decimal text.
 */
#pragma once

#include <array>
#include <string_view>

struct SeedCurrency {
    std::u16string_view code;
    std::u16string_view name;
    std::u16string_view factor; // exact decimal text
};

extern const std::array<SeedCurrency, 150> CurrencySeed;
