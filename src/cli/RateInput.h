#pragma once

#include "core/money/Money.h"

#include <QDate>
#include <QString>
#include <QTextStream>

#include <optional>
#include <vector>

// Cash flows read from "date,amount" lines: ISO dates, plain amounts.
struct CashFlow {
    QDate date;
    Money amount;
};

struct RateInput {
    std::vector<CashFlow> flows;
    QString error; // names the line; empty when every line was read
};

// Only YYYY-MM-DD: a time, another separator or anything after it is no date.
QDate strictDate(const QString& text);

// Blank lines are skipped.
RateInput readCashFlows(QTextStream& in);
