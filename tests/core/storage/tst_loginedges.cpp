/*
 * Checks edge cases of encrypting a home behind a login, one data row per case, on top of
 * SealedHomeState. setUp and tearDown run around each row, and the state supplies m_home, m_db,
 * the password and the recovery key in use. Four cases first rebuild the home as a plain one with
 * copies, and the rest start from the sealed home that setUp leaves. Each case drives Encryption,
 * Snapshots, LoginSecurity and DataFile::openSealed, then checks which files are plain or sealed,
 * which secrets open the file, and that refused files stay unchanged.
 */
#include "SealedHome.h"
#include "core/storage/EncryptedHome.h"
#include "core/storage/Maintenance.h"
#include "core/storage/Snapshots.h"

#include <sqlite3.h>
#include <sys/resource.h>

class TestLoginEdges : public QObject, private SealedHomeState {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void edgesOfTheLogin_data();
    void edgesOfTheLogin();

private:
    // A plain home with a login, two snapshots, an "_old" and a sync tool's copy.
    void plainHomeWithCopies();
};

// Builds a plain home holding a login, one entry, two snapshots, and the data file's bytes written
// as its _old file and as a conflicted copy. That makes five plain files: the data file plus the
// four copies that the encrypting cases expect to convert.
void TestLoginEdges::plainHomeWithCopies() {
    // Reset first so that the previous home's file is closed before its TestHome is destroyed.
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

// One value per data row of edgesOfTheLogin; the switch below runs the matching case.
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

void TestLoginEdges::edgesOfTheLogin_data() {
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

void TestLoginEdges::edgesOfTheLogin() {
    QFETCH(Edge, edge);
    // Only these four cases need the plain home with copies; the others use the sealed home from
    // setUp.
    if (edge == Edge::EncryptingSealsEveryCopy || edge == Edge::DecryptingLeavesNoSealedCopy ||
        edge == Edge::RestoringAPreLoginSnapshot || edge == Edge::EncryptionCutShort)
        plainHomeWithCopies();
    const HomePaths paths = m_home->paths();
    const QString data = paths.dataFile();
    // Opens the data file sealed, reading the secret as a password unless kind says it is a
    // recovery key.
    const auto openWith = [&](const QString& secret, DataFile::Secret kind = DataFile::Secret::Password) {
        return DataFile::openSealed(data, secret, kind);
    };
    switch (edge) {
    // Encrypting converts the four copies and leaves no plain file and no message. The _old copy
    // then opens under the data file's seal and still holds the entry commented with Secret, and
    // restoring a snapshot keeps the home fully sealed.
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
        // Decrypting converts the same four copies back, leaves no sealed file and stops the home
        // being expected as encrypted. A snapshot still restores afterwards.
        const HomeCopies::Outcome copies = Encryption::decrypt(*m_db, m_home->paths());
        QCOMPARE(copies.converted, 4);
        QCOMPARE(sealedFilesBelow(m_home->path()), QStringList());
        QVERIFY(!EncryptedHome::expected(m_home->paths()));
        Snapshots::restore(*m_db, Snapshots::list(m_db->path()).back());
        break;
    }
    // A plain database, built in memory with the base schema, is written over the sealed data
    // file. plainFileFoundText must then say that the file was encrypted.
    case Edge::PlainFileWhereAnEncryptedOneWas: {
        QVERIFY(EncryptedHome::expected(paths));
        // The mark in the folder is gone with the file: the settings still know.
        QFile::remove(paths.databaseDir() + QStringLiteral("/.encrypted"));
        QVERIFY(EncryptedHome::expected(paths));
        // The connection is closed before the file under it is overwritten.
        m_db.reset();
        std::unique_ptr<Database> plain = Database::createInMemory();
        DataFile::createBaseSchema(*plain);
        writeFile(data, plain->image());
        QVERIFY(EncryptedHome::plainFileFoundText(paths).contains(QStringLiteral("was encrypted")));
        break;
    }
    // A snapshot is taken while no login exists, then a login with the user shown is added and the
    // home is encrypted. Restoring the earlier snapshot must not drop the login: both the password
    // and the recovery key open the file, the user name verifies in lower case, showUser stays
    // set, and shownUser reads the user without any secret.
    case Edge::RestoringAPreLoginSnapshot: {
        LoginSecurity::remove(*m_db);
        Snapshots::take(*m_db, QStringLiteral("daily"), QDateTime(QDate(2026, 12, 4), QTime(9, 0)));
        LoginSecurity::add(*m_db, QStringLiteral("Ann"), Password);
        LoginSecurity::setShowUser(*m_db, true);
        QString recoveryKey;
        Encryption::encrypt(*m_db, paths, Password, recoveryKey, SealedFile::Cost::least());
        // list gives the newest snapshot first. Of the three snapshots taken, the one here is the
        // latest, which the date check confirms.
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
    // Changing the password gives the file a new key without issuing a new recovery key. The old
    // password then fails, while the new password given in lower case and the original recovery
    // key open the same number of entries.
    case Edge::PasswordChange: {
        Snapshots::take(*m_db, QStringLiteral("import"));
        // A copy of the seal from before the change, so it can be tried against the files
        // afterwards.
        const SealedFile before = *m_db->seal();
        QString recoveryKey;
        Encryption::changeLogin(*m_db, paths, QStringLiteral("Ann"), QStringLiteral("Other"), recoveryKey);
        QVERIFY(recoveryKey.isEmpty());
        QVERIFY(!m_db->seal()->sameFileKey(before));
        // The old key, from an old copy and the old password, opens neither the file nor its snapshots.
        QVERIFY_THROWS_EXCEPTION(DbError, before.open(fileBytes(data)));
        for (const Snapshots::Snapshot& snapshot : Snapshots::list(data))
            QVERIFY_THROWS_EXCEPTION(DbError, before.open(fileBytes(snapshot.path)));
        // A snapshot restored after the change must yield a file that only the new secrets open.
        Snapshots::restore(*m_db, Snapshots::list(data).front());
        m_db.reset();
        QVERIFY_THROWS_EXCEPTION(DbError, openWith(Password));
        QCOMPARE(entryCount(*openWith(QStringLiteral("other"))), entryCount(*openWith(m_recoveryKey, DataFile::Secret::RecoveryKey)));
        break;
    }
    // Recovery::New issues a fresh recovery key. The old key stops working, while the password
    // still opens the file.
    case Edge::NewRecoveryKey: {
        QString recoveryKey;
        Encryption::changeKeys(*m_db, paths, m_db->seal()->rekeyed(Password, recoveryKey, SealedFile::Recovery::New));
        // 39 characters is eight groups of four joined by seven hyphens, the same shape as the key
        // in FirstVersionFile.
        QCOMPARE(recoveryKey.size(), 39);
        m_db.reset();
        QVERIFY_THROWS_EXCEPTION(DbError, openWith(m_recoveryKey, DataFile::Secret::RecoveryKey));
        QVERIFY(openWith(recoveryKey, DataFile::Secret::RecoveryKey));
        QVERIFY(openWith(Password));
        break;
    }
    // Writes values into the header of the sealed file and calls fixChecksum on it before saving.
    // Opening must then fail as damaged with SQLITE_CORRUPT, leave the bytes as written, and raise
    // peak memory by less than 100 MiB.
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
        // ru_maxrss is the peak for the whole process, so the difference measures only growth
        // beyond any earlier peak in the run.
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
    // MaxPasswordLength characters of a two-byte letter is accepted, and one more character is
    // refused by both passwordRefusal and add. If the limit is the 1,024 the row names, that is
    // 2,048 bytes in UTF-8. The longest password then becomes the password, and its lower-case
    // form opens the file.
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
        // settleOpened converts the copies left plain, and a second call finds nothing more to
        // convert.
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
        // changeLogin cannot open this snapshot, so it lists it as left as it was and removes
        // nothing. The file still opens under its own key.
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
    // A stored file of the first sealed version opens with both its recovery key and its password.
    // After the password changes, only the newly issued recovery key and the new password, given
    // in lower case, open it.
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

QTEST_GUILESS_MAIN(TestLoginEdges)
#include "tst_loginedges.moc"
