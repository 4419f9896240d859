/*
 * Backs up and compacts the SQLite data file. Each new file is first built beside its target under
 * a ".part" name, made readable and writable by the owner only, and then renamed over the target,
 * so the target is either left as it was or replaced whole. Compaction closes the caller's
 * database and keeps a byte copy as "_old". It then vacuums into "_compact" and copies that back
 * over the data file, and any DbError puts "_old" back.
 */
#include "Maintenance.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>

namespace Maintenance {

namespace {

constexpr auto Private = QFile::ReadOwner | QFile::WriteOwner;

[[noreturn]] void fileFailure(const QString& what, const QFile& file) {
    // Being noreturn lets callers throw through this without a return path of their own.
    throw DbError(SQLITE_IOERR, what + QStringLiteral(": ") + file.errorString());
}

// Replaces `target` with `source` in one step (a rename within one folder).
void putInPlace(const QString& source, const QString& target) {
    // A rename within one folder replaces the target in one step; on failure the partial source is
    // removed so no ".part" file is left behind.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(source);
        throw DbError(SQLITE_IOERR, QStringLiteral("The file %1 could not be written.").arg(target));
    }
}

// A byte copy made whole beside the target, then put in place.
void copyWhole(const QString& source, const QString& target) {
    // Example: "backup.mdb" is built as "backup.mdb.part". A stale one is removed first because
    // QFile::copy does not overwrite an existing file.
    const QString building = target + QStringLiteral(".part");
    QFile::remove(building);
    QFile from(source);
    if (!QFile::copy(source, building)) {
        QFile::remove(building);
        fileFailure(QStringLiteral("The file %1 could not be copied").arg(source), from);
    }
    QFile::setPermissions(building, Private);
    putInPlace(building, target);
}

// VACUUM INTO a new file beside the target, then put in place.
void vacuumInto(Database& db, const QString& target) {
    const QString building = target + QStringLiteral(".part");
    QFile::remove(building);
    try {
        // VACUUM INTO refuses a target that already exists and is not empty, which is why the
        // stale ".part" file was removed first.
        db.exec(QStringLiteral("VACUUM INTO ?"), {building});
    } catch (const DbError&) {
        QFile::remove(building);
        throw;
    }
    QFile::setPermissions(building, Private);
    putInPlace(building, target);
}

} // namespace

// Example: " savings " gives "savings.mdb", while "x.mdb" is kept as it is. The test is
// case-sensitive, so "x.MDB" becomes "x.MDB.mdb".
QString backupTarget(const QString& typed) {
    const QString target = typed.trimmed();
    return target.endsWith(QLatin1String(".mdb")) ? target : target + QStringLiteral(".mdb");
}

void backupDataFile(Database& db, const QString& target) { vacuumInto(db, target); }

// Takes the owning pointer because it closes the caller's database; the pointer is left null on
// return and on throw, so the caller has to reopen the file.
void compactDataFile(std::unique_ptr<Database>& db) {
    const QString data = db->path();
    const QString old = data + QStringLiteral("_old");
    const QString compact = data + QStringLiteral("_compact");
    // Closed first so this program holds no connection while the file is copied and replaced.
    db.reset();
    // Leftovers of an earlier run are removed before the data file is touched; one that cannot be
    // removed stops the compaction there.
    for (const QString& left : {compact, old})
        if (QFileInfo::exists(left) && !QFile::remove(left))
            throw DbError(SQLITE_IOERR, QStringLiteral("The file %1 could not be removed.").arg(left));
    copyWhole(data, old);
    try {
        {
            // Scoped so this connection is closed before the compact file is copied over the data
            // file.
            std::unique_ptr<Database> source = Database::open(data);
            source->exec(QStringLiteral("VACUUM INTO ?"), {compact});
        }
        QFile::setPermissions(compact, Private);
        copyWhole(compact, data);
    } catch (const DbError&) {
        // Restores the byte copy taken before the vacuum. After a success, both "_old" and
        // "_compact" stay beside the data file until the next compaction removes them.
        copyWhole(old, data);
        throw;
    }
}

} // namespace Maintenance
