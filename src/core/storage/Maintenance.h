#pragma once

#include "Database.h"

#include <memory>

// Backup and compaction of the data file. Neither leaves a half-written or
// lost data file behind, whatever fails.
namespace Maintenance {

// Where a compaction keeps the data file as it was.
QString oldFileOf(const QString& dataFile);

// The target as the backup writes it: ".mdb" appended unless it ends so
// (the test is case-sensitive).
QString backupTarget(const QString& typed);

// A consistent copy of the open data file at the target, made whole under
// another name, synced and checked, then put in place (replacing a file
// there); encrypted when the data file is. Throws DbError; the data file
// stays open and as it was.
void backupDataFile(Database& db, const QString& target);
// The same copy as a plain SQLite file, whether or not the data file is encrypted.
void writePlainCopy(Database& db, const QString& target);

// Compacts the data file in place: a compacted copy is made beside it,
// synced and checked (integrity and the rows of every table), then renamed
// over it (an encrypted file is compacted in memory and sealed again); the
// file as it was stays beside it as "_old". The connection is
// closed first and stays closed. Throws DbError naming the cause when a step
// failed; the data file is then as it was, and no file of the compaction is
// left.
void compactDataFile(std::unique_ptr<Database>& db);

} // namespace Maintenance
