#pragma once

#include <QStringList>

// The companion's commands on returns and the indexes accounts are compared
// with; each takes the command's own arguments and returns the exit status.
// Money-weighted, time-weighted and yearly returns, and a benchmark.
int accountReturns(const QStringList& arguments);
int importIndex(const QStringList& arguments);
int listIndexes(const QStringList& arguments);
