#include "Database.h"

#include "Files.h"
#include "WriterLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <cstring>

// The members of Database for an encrypted data file: its plain database lives
// in memory, and each save seals the whole of it into the file.

namespace {

// Enough of an encrypted file to hold its header and the nonce of its save.
constexpr int FileStartSize = 4096;

// What an encrypted file holds: its header, and the image without the fields
// the engine rewrites with no change of content (change counter, schema
// cookie bumped by a load, version-valid-for, its version). An unchanged
// database under unchanged keys digests alike.
QByteArray contentDigest(const SealedFile& seal, const QByteArray& image) {
    QCryptographicHash digest(QCryptographicHash::Blake2b_256);
    digest.addData(seal.headerBytes());
    if (image.size() < 100) {
        digest.addData(image);
        return digest.result();
    }
    char header[100];
    std::memcpy(header, image.constData(), sizeof header);
    std::memset(header + 24, 0, 4);
    std::memset(header + 40, 0, 4);
    std::memset(header + 92, 0, 8);
    digest.addData(QByteArrayView(header, sizeof header));
    digest.addData(QByteArrayView(image).sliced(100));
    return digest.result();
}

} // namespace

std::unique_ptr<Database> Database::openSealed(const QString& path, const SealedFile& seal, const QByteArray& image,
                                               const QByteArray& fileStart) {
    std::unique_ptr<Database> db = createInMemory();
    db->load(image);
    db->setMemoryPragmas();
    db->m_path = QFileInfo(path).absoluteFilePath();
    db->m_seal = seal;
    db->m_persistedDigest = contentDigest(seal, image);
    db->m_fileStart = fileStart.left(FileStartSize);
    return db;
}

void Database::holdWriterLock(std::unique_ptr<WriterLock> lock) { m_heldWriterLock = std::move(lock); }

void Database::writeSealedFile(const QByteArray& bytes) {
    const std::unique_ptr<WriterLock> lock = m_heldWriterLock ? nullptr : std::make_unique<WriterLock>(m_path);
    if (m_seal) {
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly) && file.read(FileStartSize) != m_fileStart)
            throw DbError(SQLITE_BUSY_SNAPSHOT,
                          QStringLiteral("The data file was saved by another program since it was read here, so this "
                                         "change was not saved: saving it would lose the other. Open the data file "
                                         "again to go on from what it holds now."));
    }
    try {
        replaceFileWhole(m_path, bytes);
    } catch (const DbError&) {
        // Put in place, though not surely on the disk: the file is this save's now.
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly) && file.read(FileStartSize) == bytes.left(FileStartSize))
            m_fileStart = bytes.left(FileStartSize);
        throw;
    }
    m_fileStart = bytes.left(FileStartSize);
}

std::unique_ptr<Database> Database::openCopy(const QString& path, const SealedFile* seal) {
    if (!SealedFile::isSealedFile(path))
        return openReadOnly(path);
    if (!seal)
        throw DbError(SQLITE_AUTH, QStringLiteral("%1 is encrypted, and the data file is not.")
                                       .arg(QDir::toNativeSeparators(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(SQLITE_CANTOPEN, QStringLiteral("%1 could not be read: %2")
                                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    QByteArray plain = seal->open(file.readAll());
    std::unique_ptr<Database> db = fromImage(plain);
    wipe(plain);
    db->exec(QStringLiteral("PRAGMA query_only = ON"));
    return db;
}

void Database::sealWith(const SealedFile& seal) {
    QByteArray plain = image();
    sealWith(seal, plain);
    wipe(plain);
}

void Database::sealWith(const SealedFile& seal, const QByteArray& image) {
    const auto holdInMemory = [&] {
        m_persistedDigest = contentDigest(seal, image);
        connectTo(QStringLiteral("file:%1?mode=memory").arg(m_connection));
        load(image);
        setMemoryPragmas();
        m_seal = seal;
    };
    try {
        writeSealedFile(seal.seal(image));
    } catch (const DbError&) {
        // Put in place with only its folder's sync failed: the plain file is gone, so this
        // database must not go on writing to it.
        if (SealedFile::isSealedFile(m_path))
            holdInMemory();
        throw;
    }
    holdInMemory();
}

void Database::unseal() {
    QByteArray plain = image();
    writeSealedFile(plain);
    wipe(plain);
    m_seal.reset();
    connectTo(QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    setConnectionPragmas();
    exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
}

void Database::replaceContent(const QByteArray& image) {
    // An encrypted file is written first; a plain one takes the pages in one transaction.
    if (m_seal) {
        writeSealedFile(m_seal->seal(image));
        m_persistedDigest = contentDigest(*m_seal, image);
    }
    load(image);
}

void Database::persist() {
    QByteArray plain = image();
    const QByteArray digest = contentDigest(*m_seal, plain);
    // Nothing changed since the file was last written: no write, so a full
    // disk does not stop work that only reads.
    if (digest == m_persistedDigest) {
        wipe(plain);
        return;
    }
    const QByteArray sealed = m_seal->seal(plain);
    wipe(plain);
    writeSealedFile(sealed);
    m_persistedDigest = digest;
}

void Database::changeSeal(const SealedFile& seal) {
    const std::optional<SealedFile> before = m_seal;
    m_seal = seal;
    if (inTransaction())
        return;
    try {
        persist();
    } catch (const DbError&) {
        m_seal = before;
        throw;
    }
}
