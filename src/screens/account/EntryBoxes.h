#pragma once

#include "platform/Money.h"

#include <QChar>
#include <QString>

#include <optional>

// What a key typed into an amount or percent box does.
enum class KeyVerdict { Pass, Swallow, Beep };

// Lets through digits, one leading minus, one point and at most `decimals`
// digits after the point at the end of the text; Backspace always passes.
KeyVerdict numericKeyVerdict(QChar key, const QString& text, int caret, int decimals);

// The amount typed into a box: nullopt when the box is empty. A lone "-" or
// "." counts as 0, as the box's own reading of it does.
std::optional<Money> amountOfBox(const QString& text);

// Empty, or an amount of 0: no amount.
bool isBlankOrZero(const QString& text);

inline constexpr int AmountBoxLength = 15; // keeps every typed amount inside Currency
