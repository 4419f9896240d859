#pragma once

#include <QStringList>

// The companion's commands on accounts and their entries; each takes the
// program name and the command's own arguments and returns the exit status.
int listAccounts(const QStringList& arguments);
int listEntries(const QStringList& arguments);
// Money-weighted, time-weighted and yearly returns, and a benchmark.
int accountReturns(const QStringList& arguments);
int importIndex(const QStringList& arguments);
int listIndexes(const QStringList& arguments);
int importEntries(const QStringList& arguments);
int exportEntries(const QStringList& arguments);
