#pragma once

#include <QStringList>

// The companion's encryption of a home's data file: on, off into a plain
// copy, a new recovery key. Each takes the command's own arguments and returns the exit status.
int encryptDataFile(const QStringList& arguments);
int decryptDataFile(const QStringList& arguments);
int newRecoveryKey(const QStringList& arguments);
