#include "Maintenance.h"

#include "Files.h"
#include "SealedFile.h"
#include "Snapshots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QMap>
#include <QSqlQuery>
#include <QStorageInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace Maintenance {

namespace {

constexpr auto Private = QFile::ReadOwner | QFile::WriteOwner;

[[noreturn]] void fileFailure(const QString& what, const QString& cause) {
    throw DbError(SQLITE_IOERR, what + QStringLiteral(": ") + cause);
}

// Replaces `target` with `source` in one step (a rename within one folder).
void putInPlace(const QString& source, const QString& target) {
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString cause = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(source);
        fileFailure(QStringLiteral("The file %1 could not be written").arg(target), cause);
    }
    syncFolderOf(target);
}

// A byte copy made whole beside the target, then put in place.
void copyWhole(const QString& source, const QString& target) {
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        fileFailure(QStringLiteral("The file %1 could not be read").arg(source), from.errorString());
    QSaveFile to(target);
    if (!to.open(QIODevice::WriteOnly))
        fileFailure(QStringLiteral("The file %1 could not be made").arg(target), to.errorString());
    while (!from.atEnd()) {
        const QByteArray chunk = from.read(1 << 20);
        if (chunk.isEmpty() && from.error() != QFile::NoError)
            fileFailure(QStringLiteral("The file %1 could not be read").arg(source), from.errorString());
        // A short write sets no error of its own: commit() would keep the cut copy.
        if (to.write(chunk) != chunk.size()) {
            const QString cause = to.error() != QFile::NoError ? to.errorString()
                                                               : QString::fromLocal8Bit(std::strerror(ENOSPC));
            to.cancelWriting();
            fileFailure(QStringLiteral("The file %1 could not be written").arg(target), cause);
        }
    }
    if (!to.commit())
        fileFailure(QStringLiteral("The file %1 could not be written").arg(target), to.errorString());
    QFile::setPermissions(target, Private);
    syncFolderOf(target);
}

// The file as it was, kept beside it: a second name for the same bytes
// where the file system allows, else a copy.
void keepAsOld(const QString& data, const QString& old) {
    if (QFileInfo::exists(old) && !QFile::remove(old))
        throw DbError(SQLITE_IOERR, QStringLiteral("The file %1 could not be removed.").arg(old));
    if (::link(QFile::encodeName(data).constData(), QFile::encodeName(old).constData()) == 0)
        syncFolderOf(old);
    else
        copyWhole(data, old);
}

// The number of rows of every table, by table.
QMap<QString, qint64> rowCounts(Database& db) {
    QStringList tables;
    QSqlQuery q = db.query(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"));
    while (q.next())
        tables << q.value(0).toString();
    QMap<QString, qint64> counts;
    for (const QString& table : tables) {
        const QString quoted = QLatin1Char('"') + QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                               QLatin1Char('"');
        counts[table] = db.scalar(QStringLiteral("SELECT count(*) FROM ") + quoted).toLongLong();
    }
    return counts;
}

// Throws DbError naming what is wrong unless the copy is on the disk, whole,
// and holds as many rows of every table as the original.
void verifyCopy(const QString& copy, const QMap<QString, qint64>& expected) {
    if (!syncFile(copy))
        fileFailure(QStringLiteral("The file %1 could not be written to the disk").arg(copy),
                    QString::fromLocal8Bit(std::strerror(errno)));
    std::unique_ptr<Database> check = Database::open(copy);
    const QString integrity = check->scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (integrity != QLatin1String("ok"))
        throw DbError(SQLITE_CORRUPT, QStringLiteral("The copy failed its check: %1").arg(integrity));
    if (rowCounts(*check) != expected)
        throw DbError(SQLITE_CORRUPT, QStringLiteral("The copy does not hold every row of the data file."));
}

// VACUUM INTO a new file beside the target, then put in place.
void vacuumInto(Database& db, const QString& target) {
    const QString building = target + QStringLiteral(".part");
    QFile::remove(building);
    try {
        db.exec(QStringLiteral("VACUUM INTO ?"), {building});
        QFile::setPermissions(building, Private);
        verifyCopy(building, rowCounts(db));
    } catch (const DbError&) {
        QFile::remove(building);
        QFile::remove(building + QStringLiteral("-journal"));
        throw;
    }
    putInPlace(building, target);
}

// The encrypted image at the target, read back and checked as a plain copy is.
void sealedCopy(Database& db, const QString& target) {
    const SealedFile& seal = *db.seal();
    const QMap<QString, qint64> counts = rowCounts(db);
    QByteArray image = db.image();
    replaceFileWhole(target, seal.seal(image));
    wipe(image);
    QFile written(target);
    if (!written.open(QIODevice::ReadOnly))
        fileFailure(QStringLiteral("The file %1 could not be read back").arg(target), written.errorString());
    const QByteArray writtenBytes = written.readAll();
    QByteArray readBack = seal.open(writtenBytes);
    std::unique_ptr<Database> check = Database::openSealed(target, seal, readBack, writtenBytes);
    wipe(readBack);
    const QString integrity = check->scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (integrity != QLatin1String("ok") || rowCounts(*check) != counts) {
        QFile::remove(target);
        throw DbError(SQLITE_CORRUPT, QStringLiteral("The copy failed its check: %1").arg(integrity));
    }
}

QString megabytes(qint64 bytes) { return QString::number(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB"); }

// Throws DbError naming the cause when the folder is missing, cannot be
// written or has less room than needed.
void ensureRoom(const QString& folder, qint64 needed) {
    const QFileInfo info(folder);
    if (!info.isDir())
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("The folder %1 does not exist.").arg(folder));
    if (!info.isWritable())
        throw DbError(SQLITE_READONLY,
                      QStringLiteral("The folder %1 cannot be written (read-only, or no permission).").arg(folder));
    const qint64 free = QStorageInfo(folder).bytesAvailable();
    if (free >= 0 && free < needed)
        throw DbError(SQLITE_FULL, QStringLiteral("There is not enough room on the disk of %1: %2 are needed, %3 are free.")
                                       .arg(folder, megabytes(needed), megabytes(free)));
}

} // namespace

QString oldFileOf(const QString& dataFile) { return dataFile + QStringLiteral("_old"); }

QString backupTarget(const QString& typed) {
    const QString target = typed.trimmed();
    return target.endsWith(QLatin1String(".mdb")) ? target : target + QStringLiteral(".mdb");
}

void backupDataFile(Database& db, const QString& target) {
    ensureRoom(QFileInfo(target).absolutePath(), QFileInfo(db.path()).size());
    if (db.seal())
        sealedCopy(db, target);
    else
        vacuumInto(db, target);
}

void writePlainCopy(Database& db, const QString& target) {
    ensureRoom(QFileInfo(target).absolutePath(), QFileInfo(db.path()).size());
    vacuumInto(db, target);
}

void compactDataFile(std::unique_ptr<Database>& db) {
    // A data file that is a link is compacted where it points: the link stays.
    const QString data = writtenPath(db->path());
    const QString old = oldFileOf(data);
    const QString compact = data + QStringLiteral("_compact");
    const QStringList made = {compact, compact + QStringLiteral("-journal")};
    // The compacted copy and, where no second name can be made, the kept one.
    ensureRoom(QFileInfo(data).absolutePath(), 2 * QFileInfo(data).size());
    Snapshots::take(*db, QStringLiteral("compaction"));
    if (db->seal()) {
        keepAsOld(data, old);
        try {
            db->exec(QStringLiteral("VACUUM"));
        } catch (const DbError&) {
            QFile::remove(old);
            db.reset();
            throw;
        }
        db.reset();
        return;
    }
    db.reset();
    for (const QString& left : made)
        if (QFileInfo::exists(left) && !QFile::remove(left))
            throw DbError(SQLITE_IOERR, QStringLiteral("The file %1 could not be removed.").arg(left));
    bool oldKept = false;
    try {
        QMap<QString, qint64> counts;
        {
            std::unique_ptr<Database> source = Database::open(data);
            counts = rowCounts(*source);
            source->exec(QStringLiteral("VACUUM INTO ?"), {compact});
        }
        QFile::setPermissions(compact, Private);
        verifyCopy(compact, counts);
        keepAsOld(data, old);
        oldKept = true;
        putInPlace(compact, data);
    } catch (const DbError&) {
        // The data file is replaced only by a rename, so it is as it was:
        // what this compaction made goes, and the next start finds the file alone.
        for (const QString& file : made)
            QFile::remove(file);
        if (oldKept)
            QFile::remove(old);
        throw;
    }
}

} // namespace Maintenance
