#pragma once

#include "Database.h"

#include <QDateTime>

#include <vector>

// Automatic copies of the data file in the database folder's "snapshots":
// consistent, encrypted when the file is, named with the date, the reason and
// the counts of accounts and entries. The last 7 daily copies and the last 10
// of events stay; older ones are pruned.
namespace Snapshots {

struct Snapshot {
    QString path;
    QDateTime taken;
    QString reason; // "daily", "import", "upgrade", "compaction", "restore", "recompute"
    int accounts = 0;
    int entries = 0;
};

inline constexpr int DailyKept = 7;
inline constexpr int EventsKept = 10;

QString folderOf(const QString& dataFile);
// Newest first.
std::vector<Snapshot> list(const QString& dataFile);

// What a program killed midway left beside the data file and among the
// snapshots: the parts of saves that never finished. Only under the home's lock.
void removeUnfinished(const QString& dataFile);

// Keeps a copy of the database as it is now. Throws DbError naming the
// cause; the work it guards should then not start.
void take(Database& db, const QString& reason, const QDateTime& now = QDateTime::currentDateTime());
// The daily copy, unless one was taken on this day already.
void takeDailyIfDue(Database& db, const QDateTime& now = QDateTime::currentDateTime());

// The snapshot opened (under the data file's key when encrypted) and checked
// whole, with its references, and its counts as it holds them, not as its
// name says. Throws DbError naming what is wrong.
Snapshot inspect(Database& db, const Snapshot& snapshot);

// Replaces the database's content with the snapshot's, once inspected, after
// a snapshot of the state it replaces; returns it as inspected. Throws
// DbError; the data file is then as it was.
Snapshot restore(Database& db, const Snapshot& snapshot, const QDateTime& now = QDateTime::currentDateTime());

// "12/13/2026 20:15, import: 3 accounts, 1,204 entries" in the user's locale.
QString describe(const Snapshot& snapshot);

} // namespace Snapshots
