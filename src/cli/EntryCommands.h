#pragma once

#include <QStringList>

// The companion's commands on accounts and their entries; each takes the
// program name and the command's own arguments and returns the exit status.
int listAccounts(const QStringList& arguments);
int listEntries(const QStringList& arguments);
int importEntries(const QStringList& arguments);
int exportEntries(const QStringList& arguments);
