/*
 * Keeps the copies a home holds of its data file in the same form as the file: snapshots, the
 * "_old" file and sync-tool copies. convert reads each copy and, when it is sealed, opens it under
 * the old seal or any earlier key. It then rewrites it whole under the new seal, or plain, keeping
 * its modification time. sealPlainCopies does this only for copies still plain, and earlierKeys
 * derives one key per distinct password wrapping found. Failures gather in one Outcome instead of
 * being thrown, so one bad copy does not stop the rest.
 */
#include "HomeCopies.h"

#include "ConflictedCopies.h"
#include "DbError.h"
#include "Files.h"
#include "Maintenance.h"
#include "Snapshots.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <optional>

namespace HomeCopies {

namespace {

QByteArray readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("The copy %1 could not be read: %2.")
                                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll reports no error itself, so the file's error is checked afterwards.
    if (file.error() != QFile::NoError)
        throw DbError(SQLITE_IOERR, QStringLiteral("The copy %1 could not be read: %2.")
                                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    return bytes;
}

// The plain content of a sealed copy under the first of the keys that opens it.
std::optional<QByteArray> openedUnder(const QByteArray& bytes, const std::vector<const SealedFile*>& keys) {
    for (const SealedFile* key : keys) {
        // Null entries are skipped: convert puts `from` first even when the data file was plain.
        if (!key)
            continue;
        try {
            return key->open(bytes);
        } catch (const DbError&) {
            // Another key's, or damaged: the next key is tried.
        }
    }
    return std::nullopt;
}

bool opensUnder(const SealedFile& seal, const QByteArray& bytes) {
    // The opened content is wiped at once, since only whether it opens matters here.
    std::optional<QByteArray> plain = openedUnder(bytes, {&seal});
    if (plain)
        wipe(*plain);
    return plain.has_value();
}

QStringList syncCopiesOf(const QString& dataFile) {
    QStringList paths;
    for (const DataFileSummary& copy : conflictedCopies(dataFile, nullptr))
        paths << copy.path;
    return paths;
}

} // namespace

QStringList list(const QString& dataFile) {
    QStringList copies;
    for (const Snapshots::Snapshot& snapshot : Snapshots::list(dataFile))
        copies << snapshot.path;
    if (const QString old = Maintenance::oldFileOf(dataFile); QFileInfo::exists(old))
        copies << old;
    // Snapshots come first, then the "_old" file if present, then sync-tool copies.
    return copies + syncCopiesOf(dataFile);
}

namespace {

void convertOne(const QString& path, bool syncCopy, const std::vector<const SealedFile*>& from, const SealedFile* to,
                Outcome& outcome) {
    // Taken before the rewrite, so the copy keeps its former time afterwards.
    const QDateTime modified = QFileInfo(path).lastModified();
    bool sealed = false;
    try {
        QByteArray bytes = readWhole(path);
        sealed = SealedFile::isSealed(bytes);
        // For example, decrypting meets a plain snapshot: it returns here and is not counted as
        // converted.
        if (!sealed && !to)
            return; // plain already
        // Under the key it is meant to have already: nothing to do.
        if (sealed && to && opensUnder(*to, bytes))
            return;
        // A sealed copy is tried under `from`, then each earlier key in order; a plain copy is
        // used as it is.
        std::optional<QByteArray> plain = sealed ? openedUnder(bytes, from) : std::optional(bytes);
        if (!plain)
            throw DbError(SQLITE_AUTH, QStringLiteral("The copy %1 is encrypted under a key the data file does not "
                                                      "have, or is damaged.")
                                           .arg(QDir::toNativeSeparators(path)));
        replaceFileWhole(path, to ? to->seal(*plain) : *plain);
        wipe(*plain);
        wipe(bytes);
        QFile file(path);
        // Restoring the time is best effort: if the file cannot be opened, the rewrite still
        // counts.
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(modified, QFileDevice::FileModificationTime);
        ++outcome.converted;
    } catch (const DbError& error) {
        // Each failure overwrites cause, so it holds the last one's text.
        outcome.cause = error.text();
        // Only a plain copy of ours that could not be sealed goes: it would be
        // readable by anyone. A sealed one stays for whoever has its key, and a
        // sync tool's copy may hold the other machine's work.
        if (syncCopy || sealed || !to) {
            outcome.leftAsTheyWere << path;
            return;
        }
        // If the removal also fails, the path is listed as left as it was instead of removed.
        QFile::remove(path);
        (QFileInfo::exists(path) ? outcome.leftAsTheyWere : outcome.removed) << path;
    }
}

} // namespace

Outcome convert(const QString& dataFile, const SealedFile* from, const SealedFile* to,
                const std::vector<SealedFile>& earlier) {
    // `from` comes first, so the current seal is tried before any earlier key.
    std::vector<const SealedFile*> keys{from};
    for (const SealedFile& key : earlier)
        keys.push_back(&key);
    Outcome outcome;
    // Listed once before the loop, so each copy can be marked as a sync tool's without listing
    // them again.
    const QStringList syncCopies = syncCopiesOf(dataFile);
    for (const QString& path : list(dataFile))
        convertOne(path, syncCopies.contains(path), keys, to, outcome);
    return outcome;
}

std::vector<SealedFile> earlierKeys(const QString& dataFile, const QString& password) {
    std::vector<SealedFile> keys;
    QSet<QByteArray> tried;
    for (const QString& path : list(dataFile)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The header suffices to unlock; the body is read only to see whether a key found opens it.
        const QByteArray header = file.read(4096);
        const QByteArray wrapping = SealedFile::passwordWrapping(header);
        // Copies sharing a wrapping share a key, so two snapshots sealed under one earlier key
        // cost a single slow derivation; a header giving no wrapping is skipped.
        if (wrapping.isEmpty() || tried.contains(wrapping))
            continue;
        tried.insert(wrapping);
        try {
            keys.push_back(SealedFile::unlockWithPassword(header, password));
        } catch (const DbError&) {
            // Another password's, or damaged: left as it is.
        }
    }
    return keys;
}

Outcome sealPlainCopies(const QString& dataFile, const SealedFile& seal) {
    Outcome outcome;
    const QStringList syncCopies = syncCopiesOf(dataFile);
    for (const QString& path : list(dataFile))
        if (!SealedFile::isSealedFile(path))
            convertOne(path, syncCopies.contains(path), {}, &seal, outcome);
    return outcome;
}

QString Outcome::text() const {
    QStringList told;
    if (!cause.isEmpty())
        told << cause;
    if (!removed.isEmpty())
        told << QStringLiteral("These copies could not be rewritten and were removed:\n%1")
                    .arg(QDir::toNativeSeparators(removed.join(QLatin1Char('\n'))));
    if (!leftAsTheyWere.isEmpty())
        told << QStringLiteral("These copies could not be rewritten and are left as they were:\n%1")
                    .arg(QDir::toNativeSeparators(leftAsTheyWere.join(QLatin1Char('\n'))));
    // Parts are separated by a blank line; with nothing to tell, the text is empty.
    return told.join(QStringLiteral("\n\n"));
}

} // namespace HomeCopies
