#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/program/CoreDumps.h"
#include "core/program/DatabaseFailure.h"
#include "core/storage/DataFile.h"
#include "core/storage/EncryptedHome.h"
#include "core/storage/Encryption.h"
#include "core/storage/Files.h"
#include "core/storage/LoginSecurity.h"
#include "core/storage/Maintenance.h"
#include "core/storage/SealedFile.h"
#include "core/storage/Snapshots.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

#include <sodium.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace {

const QString Password = QStringLiteral("Tamarind-Ş3cret");
const QString Secret = QStringLiteral("Zanzibar dividend");

// Every file below a folder with its bytes.
QMap<QString, QByteArray> filesBelow(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(file, fileBytes(file));
    }
    return files;
}

int entryCount(Database& db) { return db.scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(); }

// The files below a folder that hold something of the data in the clear.
QStringList plainFilesBelow(const QString& folder) {
    QStringList plain;
    const QMap<QString, QByteArray> files = filesBelow(folder);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (it.value().contains("SQLite format 3") || it.value().contains("A Sample") ||
            it.value().contains(Secret.toUtf8()))
            plain << it.key();
    return plain;
}

QStringList sealedFilesBelow(const QString& folder) {
    QStringList sealed;
    const QMap<QString, QByteArray> files = filesBelow(folder);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (SealedFile::isSealed(it.value()))
            sealed << it.key();
    return sealed;
}

// The header's checksum made right again after its bytes were changed, as a
// forger would (the layout of the current version).
void fixChecksum(QByteArray& file) {
    const int userAt = 8 + 2 + 8 + 8 + crypto_pwhash_SALTBYTES + 72 + crypto_box_PUBLICKEYBYTES + crypto_box_SEALBYTES + 32;
    if (file.size() < userAt + 2)
        return;
    const int checksumAt = userAt + 2 + qFromLittleEndian<quint16>(file.constData() + userAt);
    if (file.size() < checksumAt + crypto_generichash_BYTES)
        return;
    crypto_generichash(reinterpret_cast<unsigned char*>(file.data()) + checksumAt, crypto_generichash_BYTES,
                       reinterpret_cast<const unsigned char*>(file.constData()), size_t(checksumAt), nullptr, 0);
}

void addEntry(Database& db, int day) {
    db.exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, CMNT) VALUES (1, date('2030-01-01', ?), 1234567, ?)"),
            {QStringLiteral("+%1 days").arg(day), Secret});
}

} // namespace

class TestSealed : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nothingPlainReachesTheDisk();
    void opensWithPasswordAndRecoveryKeyAfterAPasswordChange();
    void refusalsLeaveTheFileUnchanged_data();
    void refusalsLeaveTheFileUnchanged();
    void failedSaveKeepsFileAndDatabaseAsTheyWere();
    void decryptingKeepsEveryRowAndTheConnection();
    void edgesOfTheLogin_data();
    void edgesOfTheLogin();
    void mutatedFilesAreRefusedInWords();
    void aSecondWriterNeverLosesTheFirst();
    void oddFilesAtTheDataFilesPlace_data();
    void oddFilesAtTheDataFilesPlace();
    void readOnlyFileAndFolder();
    void coreDumpsAreOff();

private:
    // A home whose data file holds the secret and is sealed under Password.
    void sealHome();
    // A plain home with a login, two snapshots, an "_old" and a sync tool's copy.
    void plainHomeWithCopies();

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<QTemporaryDir> m_temporary;
    std::unique_ptr<Database> m_db;
    QString m_recoveryKey;
};

void TestSealed::init() {
    // SQLite puts its temporary files where TMPDIR says.
    m_temporary = std::make_unique<QTemporaryDir>();
    qputenv("TMPDIR", m_temporary->path().toLocal8Bit());
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->paths().prepare());
    sealHome();
}

void TestSealed::cleanup() {
    m_db.reset();
    m_home.reset();
    m_temporary.reset();
}

void TestSealed::sealHome() {
    ScriptedDialogs dialogs;
    m_db = DataFile(m_home->paths(), dialogs).openOrCreate();
    addEntry(*m_db, 0);
    LoginSecurity::add(*m_db, QStringLiteral("Ann"), Password);
    Encryption::encrypt(*m_db, m_home->paths(), Password, m_recoveryKey, SealedFile::Cost::least());
}

void TestSealed::nothingPlainReachesTheDisk() {
    for (int day = 1; day <= 5; ++day)
        addEntry(*m_db, day);
    {
        Transaction transaction(*m_db);
        m_db->exec(QStringLiteral("UPDATE RATE SET CMNT = ? WHERE DT = '2030-01-02'"), {Secret + QStringLiteral(" 2")});
        m_db->query(QStringLiteral("SELECT CMNT FROM RATE ORDER BY CMNT DESC, PRNCPL"));
        transaction.commit();
    }
    m_db->exec(QStringLiteral("VACUUM")); // a statement that would make a temporary file
    QMap<QString, QByteArray> written = filesBelow(m_home->path());
    written.insert(filesBelow(m_temporary->path()));
    // The marks that the home is encrypted, in its folder and in the settings, and the writers' lock.
    written.remove(m_home->paths().databaseDir() + QStringLiteral("/.encrypted"));
    written.remove(m_home->paths().databaseDir() + QStringLiteral("/.Tamarindledger-1.mdb.writer"));
    written.remove(m_home->paths().windowSettings());
    QCOMPARE(written.keys(), QStringList{m_home->paths().dataFile()});
    QVERIFY(written.first().size() > 4096);
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        for (const QByteArray& plain : {Secret.toUtf8(), QByteArray("SQLite format 3"), QByteArray("A Sample"),
                                        QByteArray("ACCOUNT"), QByteArray(reinterpret_cast<const char*>(Secret.utf16()), Secret.size() * 2)})
            QVERIFY2(!it.value().contains(plain), qPrintable(it.key() + QStringLiteral(" holds ") + plain));
    m_db.reset();
    std::unique_ptr<Database> again =
        DataFile::openSealed(m_home->paths().dataFile(), Password, DataFile::Secret::Password);
    QCOMPARE(entryCount(*again), entryCount(*DataFile::openSealed(m_home->paths().dataFile(), Password,
                                                                  DataFile::Secret::Password)));
    QCOMPARE(again->scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE CMNT LIKE 'Zanzibar%'")).toInt(), 6);
}

void TestSealed::opensWithPasswordAndRecoveryKeyAfterAPasswordChange() {
    const QString path = m_home->paths().dataFile();
    QVERIFY(DataFile::isSealed(path));
    const int entries = entryCount(*m_db);
    const SealedFile before = *m_db->seal();
    QString newRecoveryKey;
    m_db->changeSeal(before.rekeyed(QStringLiteral("new one"), newRecoveryKey));
    QVERIFY(newRecoveryKey.isEmpty()); // the recovery key stays
    m_db.reset();
    // A new file key: the old one, got from an old copy and the old password, opens nothing saved since.
    QVERIFY_THROWS_EXCEPTION(DbError, before.open(fileBytes(path)));
    QVERIFY_THROWS_EXCEPTION(DbError, DataFile::openSealed(path, Password, DataFile::Secret::Password));
    QCOMPARE(entryCount(*DataFile::openSealed(path, QStringLiteral("NEW ONE"), DataFile::Secret::Password)), entries);
    // As written down: any case, with or without the dashes, O for 0.
    for (const QString& typed : {m_recoveryKey, m_recoveryKey.toLower(), QString(m_recoveryKey).remove(QLatin1Char('-'))})
        QCOMPARE(entryCount(*DataFile::openSealed(path, typed, DataFile::Secret::RecoveryKey)), entries);
    QCOMPARE(m_recoveryKey.size(), 39);
    // Exactly its 32 letters and digits: one more is not the key.
    for (const QString& typed : {m_recoveryKey + QLatin1Char('7'), m_recoveryKey.left(38)})
        QVERIFY_THROWS_EXCEPTION(DbError, DataFile::openSealed(path, typed, DataFile::Secret::RecoveryKey));
}

void TestSealed::refusalsLeaveTheFileUnchanged_data() {
    QTest::addColumn<QString>("secret");
    QTest::addColumn<bool>("recovery");
    QTest::addColumn<int>("flipAt"); // from the end when negative; none when 0
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("told");
    const QString wrongKey = QStringLiteral("0000-0000-0000-0000-0000-0000-0000-0000");
    QTest::newRow("wrong password") << QStringLiteral("Tamarind") << false << 0 << SQLITE_AUTH << "password is wrong";
    QTest::newRow("wrong recovery key") << wrongKey << true << 0 << SQLITE_AUTH << "recovery key is wrong";
    QTest::newRow("not a recovery key") << QStringLiteral("my key") << true << 0 << SQLITE_AUTH << "32 letters";
    QTest::newRow("flipped cost") << Password << false << 12 << SQLITE_CORRUPT << "damaged";
    QTest::newRow("flipped salt") << Password << false << 30 << SQLITE_CORRUPT << "damaged";
    QTest::newRow("flipped wrapped key") << Password << false << 100 << SQLITE_CORRUPT << "damaged";
    QTest::newRow("flipped recovery wrap") << wrongKey << true << 180 << SQLITE_CORRUPT << "damaged";
    QTest::newRow("flipped data start") << Password << false << 300 << SQLITE_CORRUPT << "damaged";
    QTest::newRow("flipped last byte") << Password << false << -1 << SQLITE_CORRUPT << "damaged";
    QTest::newRow("flipped magic") << Password << false << 2 << SQLITE_NOTADB << "not";
}

void TestSealed::refusalsLeaveTheFileUnchanged() {
    QFETCH(QString, secret);
    QFETCH(bool, recovery);
    QFETCH(int, flipAt);
    QFETCH(int, code);
    QFETCH(QString, told);
    m_db.reset();
    const QString path = m_home->paths().dataFile();
    QByteArray bytes = fileBytes(path);
    if (flipAt != 0) {
        const qsizetype at = flipAt > 0 ? flipAt : bytes.size() + flipAt;
        bytes[at] = char(bytes[at] ^ 0x10);
        writeFile(path, bytes);
    }
    const QMap<QString, QByteArray> before = filesBelow(m_home->path());
    try {
        if (code == SQLITE_NOTADB)
            DataFile(m_home->paths(), *std::make_unique<ScriptedDialogs>()).openOrCreate();
        else
            DataFile::openSealed(path, secret, recovery ? DataFile::Secret::RecoveryKey : DataFile::Secret::Password);
        QFAIL("opened");
    } catch (const DbError& error) {
        QCOMPARE(error.code(), code);
        QVERIFY2(error.text().contains(told), qPrintable(error.text()));
    }
    QCOMPARE(filesBelow(m_home->path()), before);
}

void TestSealed::failedSaveKeepsFileAndDatabaseAsTheyWere() {
    const QString path = m_home->paths().dataFile();
    const QByteArray before = fileBytes(path);
    const int entries = entryCount(*m_db);
    {
        const FileSizeLimit full(before.size() / 2);
        QVERIFY_THROWS_EXCEPTION(DbError, addEntry(*m_db, 1));
        Transaction transaction(*m_db);
        addEntry(*m_db, 2);
        QVERIFY_THROWS_EXCEPTION(DbError, transaction.commit());
    }
    {
        // Work that changes nothing writes nothing, as at each start: a full disk does not stop it.
        m_db = DataFile::openSealed(path, Password, DataFile::Secret::Password);
        const FileSizeLimit full(before.size() / 2);
        m_db->exec(QStringLiteral("UPDATE ACCOUNT SET LST_VST = LST_VST"));
        Transaction unchanged(*m_db);
        m_db->exec(QStringLiteral("DELETE FROM RATE WHERE DT = '1999-01-01'"));
        unchanged.commit();
    }
    QCOMPARE(entryCount(*m_db), entries);
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(QDir(m_home->paths().databaseDir()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    addEntry(*m_db, 3); // room again: the next save lands
    m_db.reset();
    QCOMPARE(entryCount(*DataFile::openSealed(path, Password, DataFile::Secret::Password)), entries + 1);
}

void TestSealed::decryptingKeepsEveryRowAndTheConnection() {
    const int entries = entryCount(*m_db);
    Encryption::decrypt(*m_db, m_home->paths());
    QVERIFY(!m_db->seal());
    addEntry(*m_db, 9); // the same object goes on, on the plain file
    m_db.reset();
    QVERIFY(!DataFile::isSealed(m_home->paths().dataFile()));
    QCOMPARE(entryCount(*DataFile::open(m_home->paths().dataFile())), entries + 1);
}

void TestSealed::plainHomeWithCopies() {
    m_db.reset();
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->paths().prepare());
    ScriptedDialogs dialogs;
    m_db = DataFile(m_home->paths(), dialogs).openOrCreate();
    addEntry(*m_db, 0);
    LoginSecurity::add(*m_db, QStringLiteral("Ann"), Password);
    Snapshots::take(*m_db, QStringLiteral("daily"), QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    Snapshots::take(*m_db, QStringLiteral("import"), QDateTime(QDate(2026, 12, 2), QTime(9, 0)));
    const QString data = m_home->paths().dataFile();
    const QByteArray plain = fileBytes(data);
    writeFile(Maintenance::oldFileOf(data), plain);
    writeFile(m_home->paths().databaseDir() + QStringLiteral("/Tamarindledger-1 (Ann's conflicted copy 2026-12-03).mdb"),
              plain);
    QCOMPARE(plainFilesBelow(m_home->path()).size(), 5);
}

enum class Edge {
    EncryptingSealsEveryCopy,
    DecryptingLeavesNoSealedCopy,
    PlainFileWhereAnEncryptedOneWas,
    RestoringAPreLoginSnapshot,
    PasswordChange,
    NewRecoveryKey,
    HugeCost,
    VersionZero,
    PasswordLength,
    FirstVersionFile,
    EncryptionCutShort,
    CopyUnderAnUnknownKey,
};

void TestSealed::edgesOfTheLogin_data() {
    QTest::addColumn<Edge>("edge");
    QTest::newRow("encrypting seals every copy in the home") << Edge::EncryptingSealsEveryCopy;
    QTest::newRow("decrypting leaves no sealed copy") << Edge::DecryptingLeavesNoSealedCopy;
    QTest::newRow("a plain file where an encrypted one was") << Edge::PlainFileWhereAnEncryptedOneWas;
    QTest::newRow("restoring a snapshot from before the login") << Edge::RestoringAPreLoginSnapshot;
    QTest::newRow("a password change makes new keys") << Edge::PasswordChange;
    QTest::newRow("a new recovery key") << Edge::NewRecoveryKey;
    QTest::newRow("a header asking a huge cost") << Edge::HugeCost;
    QTest::newRow("version 0") << Edge::VersionZero;
    QTest::newRow("1,024 characters of password") << Edge::PasswordLength;
    QTest::newRow("a file of the first version") << Edge::FirstVersionFile;
    QTest::newRow("an encryption cut short") << Edge::EncryptionCutShort;
    QTest::newRow("a copy under a key not given") << Edge::CopyUnderAnUnknownKey;
}

void TestSealed::edgesOfTheLogin() {
    QFETCH(Edge, edge);
    if (edge == Edge::EncryptingSealsEveryCopy || edge == Edge::DecryptingLeavesNoSealedCopy ||
        edge == Edge::RestoringAPreLoginSnapshot || edge == Edge::EncryptionCutShort)
        plainHomeWithCopies();
    const HomePaths paths = m_home->paths();
    const QString data = paths.dataFile();
    const auto openWith = [&](const QString& secret, DataFile::Secret kind = DataFile::Secret::Password) {
        return DataFile::openSealed(data, secret, kind);
    };
    switch (edge) {
    case Edge::EncryptingSealsEveryCopy: {
        QString recoveryKey;
        const HomeCopies::Outcome copies =
            Encryption::encrypt(*m_db, m_home->paths(), Password, recoveryKey, SealedFile::Cost::least());
        QCOMPARE(copies.converted, 4);
        QVERIFY(copies.text().isEmpty());
        QCOMPARE(plainFilesBelow(m_home->path()), QStringList());
        // Each copy still opens, under the file's key, and a snapshot restores.
        const std::vector<Snapshots::Snapshot> kept = Snapshots::list(m_db->path());
        QCOMPARE(kept.size(), std::size_t(2));
        QCOMPARE(Database::openCopy(Maintenance::oldFileOf(m_db->path()), m_db->seal())
                     ->scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE CMNT = ?"), {Secret})
                     .toInt(),
                 1);
        Snapshots::restore(*m_db, kept.back());
        QCOMPARE(plainFilesBelow(m_home->path()), QStringList());
        QVERIFY(EncryptedHome::expected(m_home->paths()));
        break;
    }
    case Edge::DecryptingLeavesNoSealedCopy: {
        QString recoveryKey;
        Encryption::encrypt(*m_db, m_home->paths(), Password, recoveryKey, SealedFile::Cost::least());
        const HomeCopies::Outcome copies = Encryption::decrypt(*m_db, m_home->paths());
        QCOMPARE(copies.converted, 4);
        QCOMPARE(sealedFilesBelow(m_home->path()), QStringList());
        QVERIFY(!EncryptedHome::expected(m_home->paths()));
        Snapshots::restore(*m_db, Snapshots::list(m_db->path()).back());
        break;
    }
    case Edge::PlainFileWhereAnEncryptedOneWas: {
        QVERIFY(EncryptedHome::expected(paths));
        // The mark in the folder is gone with the file: the settings still know.
        QFile::remove(paths.databaseDir() + QStringLiteral("/.encrypted"));
        QVERIFY(EncryptedHome::expected(paths));
        m_db.reset();
        std::unique_ptr<Database> plain = Database::createInMemory();
        DataFile::createBaseSchema(*plain);
        writeFile(data, plain->image());
        QVERIFY(EncryptedHome::plainFileFoundText(paths).contains(QStringLiteral("was encrypted")));
        break;
    }
    case Edge::RestoringAPreLoginSnapshot: {
        LoginSecurity::remove(*m_db);
        Snapshots::take(*m_db, QStringLiteral("daily"), QDateTime(QDate(2026, 12, 4), QTime(9, 0)));
        LoginSecurity::add(*m_db, QStringLiteral("Ann"), Password);
        LoginSecurity::setShowUser(*m_db, true);
        QString recoveryKey;
        Encryption::encrypt(*m_db, paths, Password, recoveryKey, SealedFile::Cost::least());
        const Snapshots::Snapshot beforeLogin = Snapshots::list(m_db->path()).front();
        QVERIFY(beforeLogin.taken.date() == QDate(2026, 12, 4));
        Snapshots::restore(*m_db, beforeLogin);
        m_db.reset();
        for (DataFile::Secret kind : {DataFile::Secret::Password, DataFile::Secret::RecoveryKey}) {
            std::unique_ptr<Database> again = openWith(kind == DataFile::Secret::Password ? Password : recoveryKey, kind);
            QVERIFY(LoginSecurity::verify(*again, QStringLiteral("ann"), Password));
            QCOMPARE(LoginSecurity::read(*again).showUser, true);
        }
        QCOMPARE(DataFile::shownUser(data), QStringLiteral("Ann"));
        break;
    }
    case Edge::PasswordChange: {
        Snapshots::take(*m_db, QStringLiteral("import"));
        const SealedFile before = *m_db->seal();
        QString recoveryKey;
        Encryption::changeLogin(*m_db, paths, QStringLiteral("Ann"), QStringLiteral("Other"), recoveryKey);
        QVERIFY(recoveryKey.isEmpty());
        QVERIFY(!m_db->seal()->sameFileKey(before));
        // The old key, from an old copy and the old password, opens neither the file nor its snapshots.
        QVERIFY_THROWS_EXCEPTION(DbError, before.open(fileBytes(data)));
        for (const Snapshots::Snapshot& snapshot : Snapshots::list(data))
            QVERIFY_THROWS_EXCEPTION(DbError, before.open(fileBytes(snapshot.path)));
        Snapshots::restore(*m_db, Snapshots::list(data).front());
        m_db.reset();
        QVERIFY_THROWS_EXCEPTION(DbError, openWith(Password));
        QCOMPARE(entryCount(*openWith(QStringLiteral("other"))), entryCount(*openWith(m_recoveryKey, DataFile::Secret::RecoveryKey)));
        break;
    }
    case Edge::NewRecoveryKey: {
        QString recoveryKey;
        Encryption::changeKeys(*m_db, paths, m_db->seal()->rekeyed(Password, recoveryKey, SealedFile::Recovery::New));
        QCOMPARE(recoveryKey.size(), 39);
        m_db.reset();
        QVERIFY_THROWS_EXCEPTION(DbError, openWith(m_recoveryKey, DataFile::Secret::RecoveryKey));
        QVERIFY(openWith(recoveryKey, DataFile::Secret::RecoveryKey));
        QVERIFY(openWith(Password));
        break;
    }
    case Edge::HugeCost:
    case Edge::VersionZero: {
        m_db.reset();
        QByteArray bytes = fileBytes(data);
        if (edge == Edge::HugeCost) {
            qToLittleEndian<quint64>(1000, bytes.data() + 10);
            qToLittleEndian<quint64>(4ull << 30, bytes.data() + 18);
        } else {
            qToLittleEndian<quint16>(0, bytes.data() + 8);
        }
        fixChecksum(bytes);
        writeFile(data, bytes);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        try {
            openWith(Password);
            QFAIL("opened");
        } catch (const DbError& error) {
            QCOMPARE(error.code(), SQLITE_CORRUPT);
            QVERIFY2(error.text().contains(QStringLiteral("damaged")), qPrintable(error.text()));
        }
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        QVERIFY(after.ru_maxrss - before.ru_maxrss < 100 * 1024); // kilobytes: nothing was derived
        QCOMPARE(fileBytes(data), bytes);
        break;
    }
    case Edge::PasswordLength: {
        const QString longest(LoginSecurity::MaxPasswordLength, QChar(0x15e)); // Ş: two bytes each
        QVERIFY(LoginSecurity::passwordRefusal(longest).isEmpty());
        QVERIFY(!LoginSecurity::passwordRefusal(longest + QLatin1Char('x')).isEmpty());
        QVERIFY_THROWS_EXCEPTION(DbError, LoginSecurity::add(*m_db, QStringLiteral("Ann"), longest + QLatin1Char('x')));
        QString recoveryKey;
        Encryption::changeLogin(*m_db, paths, QStringLiteral("Ann"), longest, recoveryKey);
        m_db.reset();
        QVERIFY(LoginSecurity::verify(*openWith(longest.toLower()), QStringLiteral("Ann"), longest));
        break;
    }
    case Edge::EncryptionCutShort: {
        // Killed after the data file was sealed, before its copies were: the next opening seals them.
        m_db->sealWith(SealedFile::create(Password, m_recoveryKey, SealedFile::Cost::least()));
        QCOMPARE(plainFilesBelow(m_home->path()).size(), 4);
        m_db = openWith(Password);
        QCOMPARE(Encryption::settleOpened(*m_db, paths).converted, 4);
        QCOMPARE(plainFilesBelow(m_home->path()), QStringList());
        QVERIFY(EncryptedHome::expected(paths));
        QCOMPARE(Encryption::settleOpened(*m_db, paths).converted, 0);
        break;
    }
    case Edge::CopyUnderAnUnknownKey: {
        // Sealed under another password: never removed, and told.
        QString otherKey;
        const SealedFile other = SealedFile::create(QStringLiteral("other"), otherKey, SealedFile::Cost::least());
        const QString foreign = Snapshots::folderOf(data) + QStringLiteral("/20261201-090000-000_import_1-1.snapshot");
        QDir().mkpath(Snapshots::folderOf(data));
        writeFile(foreign, other.seal(m_db->image()));
        QString recoveryKey;
        const HomeCopies::Outcome copies =
            Encryption::changeLogin(*m_db, paths, QStringLiteral("Ann"), QStringLiteral("Third"), recoveryKey);
        QCOMPARE(copies.leftAsTheyWere, QStringList{foreign});
        QVERIFY(copies.removed.isEmpty());
        QVERIFY(copies.text().contains(QStringLiteral("left as they were")));
        QVERIFY(other.open(fileBytes(foreign)).startsWith("SQLite format 3"));
        // Encrypting again after a decryption finds it by the password that opens it.
        Encryption::decrypt(*m_db, paths);
        LoginSecurity::add(*m_db, QStringLiteral("Ann"), QStringLiteral("other"));
        Encryption::encrypt(*m_db, paths, QStringLiteral("other"), recoveryKey, SealedFile::Cost::least());
        QVERIFY(Database::openCopy(foreign, m_db->seal()));
        break;
    }
    case Edge::FirstVersionFile: {
        m_db.reset();
        QFile::remove(data);
        QVERIFY(QFile::copy(QStringLiteral(SEALED_DIR "/version1.mdb"), data));
        const QString firstKey = QStringLiteral("55CJ-B7K0-JTWA-64RV-R7DZ-XH3B-EN3Z-TZNZ");
        QVERIFY(openWith(firstKey, DataFile::Secret::RecoveryKey));
        m_db = openWith(QStringLiteral("pw-Old1"));
        QCOMPARE(LoginSecurity::read(*m_db).user, QStringLiteral("Ann"));
        // Its recovery key cannot follow a new file key: a new one is made, and told.
        QString recoveryKey;
        Encryption::changeLogin(*m_db, paths, QStringLiteral("Ann"), QStringLiteral("pw-New2"), recoveryKey);
        QCOMPARE(recoveryKey.size(), 39);
        m_db.reset();
        QVERIFY_THROWS_EXCEPTION(DbError, openWith(firstKey, DataFile::Secret::RecoveryKey));
        QVERIFY(openWith(recoveryKey, DataFile::Secret::RecoveryKey));
        QVERIFY(openWith(QStringLiteral("pw-new2")));
        break;
    }
    }
}

void TestSealed::mutatedFilesAreRefusedInWords() {
    m_db.reset();
    const QString path = m_home->paths().dataFile();
    const QByteArray original = fileBytes(path);
    QRandomGenerator random(20261214);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = original;
        const int header = 400;
        switch (random.bounded(4)) {
        case 0: // flipped bytes
            for (int flips = 1 + random.bounded(4); flips > 0; --flips)
                bytes[random.bounded(header)] = char(random.bounded(256));
            break;
        case 1: // cut
            bytes.truncate(random.bounded(header));
            break;
        case 2: // bytes put in
            bytes.insert(random.bounded(header), QByteArray(1 + random.bounded(8), char(random.bounded(256))));
            break;
        default: // forged: changed, checksum made right again, the cost left as it was
            bytes[26 + random.bounded(header - 26)] = char(random.bounded(256));
            fixChecksum(bytes);
            break;
        }
        if (bytes == original)
            continue;
        writeFile(path, bytes);
        const bool recovery = round % 3 == 0;
        try {
            DataFile::openSealed(path, recovery ? m_recoveryKey : Password,
                                 recovery ? DataFile::Secret::RecoveryKey : DataFile::Secret::Password);
            QFAIL(qPrintable(QStringLiteral("round %1 opened a changed file").arg(round)));
        } catch (const DbError& error) {
            QVERIFY2(error.text().endsWith(QLatin1Char('.')) && error.text().size() > 20, qPrintable(error.text()));
            ++refused;
        }
        QCOMPARE(fileBytes(path), bytes);
    }
    QVERIFY(refused > 2900);
}

void TestSealed::aSecondWriterNeverLosesTheFirst() {
    // Two programs hold the same encrypted file in memory, as a window and a
    // companion on a second home that reaches it through a link.
    const QString path = m_home->paths().dataFile();
    std::unique_ptr<Database> other = DataFile::openSealed(path, Password, DataFile::Secret::Password);
    addEntry(*m_db, 1);
    try {
        addEntry(*other, 2);
        QFAIL("the second save replaced the first");
    } catch (const DbError& error) {
        QCOMPARE(error.code(), SQLITE_BUSY_SNAPSHOT);
        QVERIFY2(error.text().contains(QStringLiteral("saved by another program")), qPrintable(error.text()));
        QVERIFY(inWords(error, path).reason.startsWith(QStringLiteral("another program saved the data file")));
    }
    QCOMPARE(entryCount(*other), entryCount(*m_db) - 1); // the refused change went back too
    m_db.reset();
    other.reset();
    std::unique_ptr<Database> again = DataFile::openSealed(path, Password, DataFile::Secret::Password);
    QCOMPARE(again->scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE DT = '2030-01-02'")).toInt(), 1);
    QCOMPARE(again->scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE DT = '2030-01-03'")).toInt(), 0);
    // Opened again, it saves.
    addEntry(*again, 2);
}

void TestSealed::oddFilesAtTheDataFilesPlace_data() {
    QTest::addColumn<QString>("odd");
    QTest::newRow("the data file is a link") << "link";
    QTest::newRow("a save's leftover is a link") << "saving link";
    QTest::newRow("a save's leftover is a folder") << "saving folder";
    QTest::newRow("a plain data file that is a link, compacted") << "plain link";
}

void TestSealed::oddFilesAtTheDataFilesPlace() {
    QFETCH(QString, odd);
    const QString path = m_home->paths().dataFile();
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("outside"));
    writeFile(outside, "someone else's file");
    if (odd == QLatin1String("link") || odd == QLatin1String("plain link")) {
        if (odd == QLatin1String("plain link"))
            Encryption::decrypt(*m_db, m_home->paths());
        m_db.reset();
        const QString target = elsewhere.filePath(QStringLiteral("real.mdb"));
        QVERIFY(QFile::rename(path, target));
        QVERIFY(QFile::link(target, path));
        if (odd == QLatin1String("link")) {
            m_db = DataFile::openSealed(path, Password, DataFile::Secret::Password);
            addEntry(*m_db, 1);
        } else {
            m_db = DataFile::open(path);
            Maintenance::compactDataFile(m_db);
        }
        // Written through: the link stays a link, its target holds the change.
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        if (odd == QLatin1String("link"))
            QCOMPARE(DataFile::openSealed(target, Password, DataFile::Secret::Password)
                         ->scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE DT = '2030-01-02'"))
                         .toInt(),
                     1);
        return;
    }
    const QString leftover = path + QStringLiteral(".saving");
    if (odd == QLatin1String("saving link"))
        QVERIFY(QFile::link(outside, leftover));
    else
        QVERIFY(QDir().mkdir(leftover));
    const QByteArray before = fileBytes(path);
    try {
        addEntry(*m_db, 1);
        QFAIL("saved through the leftover");
    } catch (const DbError& error) {
        QVERIFY2(error.text().contains(QStringLiteral("is in the way")), qPrintable(error.text()));
    }
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(fileBytes(outside), QByteArray("someone else's file"));
    // At the next start it is left for the user, not removed.
    removeUnfinishedSave(path);
    QVERIFY(QFileInfo(leftover).isSymLink() || QFileInfo(leftover).isDir());
}

void TestSealed::readOnlyFileAndFolder() {
    m_db.reset();
    const QString path = m_home->paths().dataFile();
    const QString folder = m_home->paths().databaseDir();
    const QString outside = m_home->path() + QStringLiteral("/copies");
    QVERIFY(QDir().mkdir(outside));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    const QByteArray before = fileBytes(path);
    {
        const UnprivilegedFiles asTheUser(m_temporary->path()); // the home lives below it
        // Refused as a plain read-only file is, never replaced by a save.
        try {
            DataFile::openSealed(path, Password, DataFile::Secret::Password);
            QFAIL("opened to write");
        } catch (const DbError& error) {
            QVERIFY2(error.code() == SQLITE_READONLY, qPrintable(error.text()));
        }
        // Copied from, though: a backup reads only.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        std::unique_ptr<Database> db = DataFile::openToRead(path, Password);
        Maintenance::backupDataFile(*db, outside + QStringLiteral("/backup.mdb"));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(unixMode(path), 0400);
    QVERIFY(DataFile::isSealed(outside + QStringLiteral("/backup.mdb")));
}

void TestSealed::coreDumpsAreOff() {
    QVERIFY(keepSecretsOutOfCoreDumps());
    QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    rlimit core{};
    QCOMPARE(getrlimit(RLIMIT_CORE, &core), 0);
    QCOMPARE(core.rlim_max, rlim_t(0));
}

QTEST_GUILESS_MAIN(TestSealed)
#include "tst_sealed.moc"
