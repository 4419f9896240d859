#pragma once

#include "core/money/Money.h"
#include "core/storage/Database.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>

#include <optional>
#include <vector>

// What the benchmark's parts share: the printing of a figure ("name value
// unit" a line), a made-up account, and a run of another program.

QTextStream& out();
void report(const char* name, double value, const char* unit);
double msSince(const QElapsedTimer& timer);

// An entry every 11 days, each an investment of 100 with a balance grown at
// about 5 % a year, every 12th balance checked.
struct Account {
    std::vector<qint64> days;
    std::vector<Money> invested;
    std::vector<Money> balances;
    std::vector<bool> checked;
};
Account makeAccount(int entries);
// The account's entries written under a new account of that name; its key.
int store(Database& db, const Account& a, const QString& name);

class AccountRates;
// The entry `round` × 11 days after the account's last appended under `key`
// and its rates recomputed, as a save does; how long it took.
double appendNewest(Database& db, AccountRates& rates, const Account& account, int key, int round);
double median(std::vector<double> values);
// This program's own peak resident memory. getrusage would also count the
// memory of the program that started it, which the kernel keeps across exec.
double ownPeakMemoryMb();

// A run of another program: how long it took, its peak memory and its exit status.
struct ChildRun {
    double ms = 0;
    int status = -1;
};
// Its output goes nowhere, unless `showOutput`; with `endAfterMs`, it is asked
// to end (SIGTERM) that long after its start. `environment` is added ("NAME=value").
ChildRun runProgram(const QString& program, const QStringList& arguments, bool showOutput = false,
                    const QStringList& environment = {}, std::optional<int> endAfterMs = std::nullopt);
ChildRun runCompanion(const QStringList& arguments);
