#pragma once

// What the tests of an encrypted home share: a home whose data file holds a
// secret comment and is sealed under a password at the least cost, with a
// folder of its own for the engine's temporary files, and ways to look at
// what lies on the disk.

#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/storage/DataFile.h"
#include "core/storage/Encryption.h"
#include "core/storage/LoginSecurity.h"
#include "core/storage/SealedFile.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sodium.h>

#include <memory>

inline const QString Password = QStringLiteral("Tamarind-Ş3cret");
inline const QString Secret = QStringLiteral("Zanzibar dividend");

// Every file below a folder with its bytes.
inline QMap<QString, QByteArray> filesBelow(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(file, fileBytes(file));
    }
    return files;
}

inline int entryCount(Database& db) { return db.scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(); }

// The files below a folder that hold something of the data in the clear.
inline QStringList plainFilesBelow(const QString& folder) {
    QStringList plain;
    const QMap<QString, QByteArray> files = filesBelow(folder);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (it.value().contains("SQLite format 3") || it.value().contains("A Sample") ||
            it.value().contains(Secret.toUtf8()))
            plain << it.key();
    return plain;
}

inline QStringList sealedFilesBelow(const QString& folder) {
    QStringList sealed;
    const QMap<QString, QByteArray> files = filesBelow(folder);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (SealedFile::isSealed(it.value()))
            sealed << it.key();
    return sealed;
}

// The header's checksum made right again after its bytes were changed, as a
// forger would (the layout of the current version).
inline void fixChecksum(QByteArray& file) {
    const int userAt = 8 + 2 + 8 + 8 + crypto_pwhash_SALTBYTES + 72 + crypto_box_PUBLICKEYBYTES + crypto_box_SEALBYTES + 32;
    if (file.size() < userAt + 2)
        return;
    const int checksumAt = userAt + 2 + qFromLittleEndian<quint16>(file.constData() + userAt);
    if (file.size() < checksumAt + crypto_generichash_BYTES)
        return;
    crypto_generichash(reinterpret_cast<unsigned char*>(file.data()) + checksumAt, crypto_generichash_BYTES,
                       reinterpret_cast<const unsigned char*>(file.constData()), size_t(checksumAt), nullptr, 0);
}

inline void addEntry(Database& db, int day) {
    db.exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, CMNT) VALUES (1, date('2030-01-01', ?), 1234567, ?)"),
            {QStringLiteral("+%1 days").arg(day), Secret});
}

class SealedHomeState {
protected:
    void setUp() {
        // SQLite puts its temporary files where TMPDIR says.
        m_temporary = std::make_unique<QTemporaryDir>();
        qputenv("TMPDIR", m_temporary->path().toLocal8Bit());
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->paths().prepare());
        sealHome();
    }

    void tearDown() {
        m_db.reset();
        m_home.reset();
        m_temporary.reset();
    }

    // A home whose data file holds the secret and is sealed under Password.
    void sealHome() {
        ScriptedDialogs dialogs;
        m_db = DataFile(m_home->paths(), dialogs).openOrCreate();
        addEntry(*m_db, 0);
        LoginSecurity::add(*m_db, QStringLiteral("Ann"), Password);
        Encryption::encrypt(*m_db, m_home->paths(), Password, m_recoveryKey, SealedFile::Cost::least());
    }

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<QTemporaryDir> m_temporary;
    std::unique_ptr<Database> m_db;
    QString m_recoveryKey;
};
