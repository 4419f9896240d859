#pragma once

#include <QStringList>

// The companion's care of the data file, with the window's guarantees: a
// backup copy, compaction, and the snapshots kept and restored. Each takes the program name and the command's
// own arguments and returns the exit status.
int backupDataFile(const QStringList& arguments);
int compactDataFile(const QStringList& arguments);
int listSnapshots(const QStringList& arguments);
int restoreSnapshot(const QStringList& arguments);
