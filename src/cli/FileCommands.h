#pragma once

#include <QStringList>

// The companion's care of the data file, with the window's guarantees: a
// backup copy and compaction. Each takes the program name and the command's
// own arguments and returns the exit status.
int backupDataFile(const QStringList& arguments);
int compactDataFile(const QStringList& arguments);
