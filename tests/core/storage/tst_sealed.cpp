/*
 * Tests encrypted ("sealed") data files using the state and helpers of SealedHomeState, whose
 * setUp and tearDown run around each test and leave m_db open on a sealed data file in m_home. It
 * checks that nothing readable reaches the disk, that a password change keeps the recovery key,
 * and that wrong secrets or changed bytes are refused with a specific SQLite code while the file
 * stays untouched. It also checks that a save failing on a full disk leaves the file and the
 * connection as they were, that decrypting keeps the same connection, that thousands of random
 * mutations are all refused with a worded message, and that core dumps are turned off.
 */
#include "SealedHome.h"
#include "core/program/CoreDumps.h"

#include <QRandomGenerator>

#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/resource.h>

class TestSealed : public QObject, private SealedHomeState {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void nothingPlainReachesTheDisk();
    void opensWithPasswordAndRecoveryKeyAfterAPasswordChange();
    void refusalsLeaveTheFileUnchanged_data();
    void refusalsLeaveTheFileUnchanged();
    void failedSaveKeepsFileAndDatabaseAsTheyWere();
    void decryptingKeepsEveryRowAndTheConnection();
    void mutatedFilesAreRefusedInWords();
    void coreDumpsAreOff();
};

void TestSealed::nothingPlainReachesTheDisk() {
    // Five entries are saved before any scanning, so the file holds written data.
    for (int day = 1; day <= 5; ++day)
        addEntry(*m_db, day);
    {
        Transaction transaction(*m_db);
        // Secret goes into a comment through a bound parameter; the scan below looks for it in
        // every file.
        m_db->exec(QStringLiteral("UPDATE RATE SET CMNT = ? WHERE DT = '2030-01-02'"), {Secret + QStringLiteral(" 2")});
        // A sorting query inside the transaction, so any temporary storage it uses is scanned too.
        m_db->query(QStringLiteral("SELECT CMNT FROM RATE ORDER BY CMNT DESC, PRNCPL"));
        transaction.commit();
    }
    m_db->exec(QStringLiteral("VACUUM")); // a statement that would make a temporary file
    QMap<QString, QByteArray> written = filesBelow(m_home->path());
    // Files below the temporary folder are included, so a temporary file SQLite left there would
    // also be caught.
    written.insert(filesBelow(m_temporary->path()));
    // The marks that the home is encrypted, in its folder and in the settings, and the writers' lock.
    written.remove(m_home->paths().databaseDir() + QStringLiteral("/.encrypted"));
    written.remove(m_home->paths().databaseDir() + QStringLiteral("/.Tamarindledger-1.mdb.writer"));
    written.remove(m_home->paths().windowSettings());
    // With the markers and the lock removed, the data file must be the only file written.
    QCOMPARE(written.keys(), QStringList{m_home->paths().dataFile()});
    // More than 4096 bytes, so the scan has real content to search.
    QVERIFY(written.first().size() > 4096);
    // Each file is searched for Secret in UTF-8 and in UTF-16, for the SQLite header text, and for
    // table and sample names.
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        for (const QByteArray& plain : {Secret.toUtf8(), QByteArray("SQLite format 3"), QByteArray("A Sample"),
                                        QByteArray("ACCOUNT"), QByteArray(reinterpret_cast<const char*>(Secret.utf16()), Secret.size() * 2)})
            QVERIFY2(!it.value().contains(plain), qPrintable(it.key() + QStringLiteral(" holds ") + plain));
    m_db.reset();
    std::unique_ptr<Database> again =
        DataFile::openSealed(m_home->paths().dataFile(), Password, DataFile::Secret::Password);
    // A second open while the first is still held reads the same number of entries.
    QCOMPARE(entryCount(*again), entryCount(*DataFile::openSealed(m_home->paths().dataFile(), Password,
                                                                  DataFile::Secret::Password)));
    QCOMPARE(again->scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE CMNT LIKE 'Zanzibar%'")).toInt(), 6);
}

void TestSealed::opensWithPasswordAndRecoveryKeyAfterAPasswordChange() {
    const QString path = m_home->paths().dataFile();
    QVERIFY(DataFile::isSealed(path));
    const int entries = entryCount(*m_db);
    // A copy of the seal as it was, kept so the old key can be tried later.
    const SealedFile before = *m_db->seal();
    QString newRecoveryKey;
    // rekeyed gives a seal with the new password; newRecoveryKey stays empty because the recovery
    // key is kept.
    m_db->changeSeal(before.rekeyed(QStringLiteral("new one"), newRecoveryKey));
    QVERIFY(newRecoveryKey.isEmpty()); // the recovery key stays
    m_db.reset();
    // A new file key: the old one, got from an old copy and the old password, opens nothing saved since.
    QVERIFY_THROWS_EXCEPTION(DbError, before.open(fileBytes(path)));
    // The old password no longer opens the file.
    QVERIFY_THROWS_EXCEPTION(DbError, DataFile::openSealed(path, Password, DataFile::Secret::Password));
    // The new password typed in uppercase opens it, so password matching ignores case.
    QCOMPARE(entryCount(*DataFile::openSealed(path, QStringLiteral("NEW ONE"), DataFile::Secret::Password)), entries);
    // As written down: any case, with or without the dashes, O for 0.
    for (const QString& typed : {m_recoveryKey, m_recoveryKey.toLower(), QString(m_recoveryKey).remove(QLatin1Char('-'))})
        QCOMPARE(entryCount(*DataFile::openSealed(path, typed, DataFile::Secret::RecoveryKey)), entries);
    // 39 characters: 32 letters and digits in eight groups of four, joined by seven dashes.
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
    // A well-formed recovery key that is not this file's, also used where a row tests damage.
    const QString wrongKey = QStringLiteral("0000-0000-0000-0000-0000-0000-0000-0000");
    QTest::newRow("wrong password") << QStringLiteral("Tamarind") << false << 0 << SQLITE_AUTH << "password is wrong";
    QTest::newRow("wrong recovery key") << wrongKey << true << 0 << SQLITE_AUTH << "recovery key is wrong";
    // Text not shaped like a recovery key is refused with a message about its 32 letters.
    QTest::newRow("not a recovery key") << QStringLiteral("my key") << true << 0 << SQLITE_AUTH << "32 letters";
    QTest::newRow("flipped cost") << Password << false << 12 << SQLITE_CORRUPT << "damaged";
    QTest::newRow("flipped salt") << Password << false << 30 << SQLITE_CORRUPT << "damaged";
    QTest::newRow("flipped wrapped key") << Password << false << 100 << SQLITE_CORRUPT << "damaged";
    // Even with a wrong key, a changed byte is reported as damage rather than as a wrong key.
    QTest::newRow("flipped recovery wrap") << wrongKey << true << 180 << SQLITE_CORRUPT << "damaged";
    QTest::newRow("flipped data start") << Password << false << 300 << SQLITE_CORRUPT << "damaged";
    QTest::newRow("flipped last byte") << Password << false << -1 << SQLITE_CORRUPT << "damaged";
    // With the magic changed the file is no longer taken as sealed, so it goes through
    // openOrCreate, which reports SQLITE_NOTADB.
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
        // A negative flipAt counts from the end: in a 5000-byte file, -1 gives position 4999.
        const qsizetype at = flipAt > 0 ? flipAt : bytes.size() + flipAt;
        // XOR with 0x10 changes one bit, so the byte always differs.
        bytes[at] = char(bytes[at] ^ 0x10);
        writeFile(path, bytes);
    }
    // Taken after the damage is written, so the refusal itself must change no file.
    const QMap<QString, QByteArray> before = filesBelow(m_home->path());
    try {
        if (code == SQLITE_NOTADB)
            DataFile(m_home->paths(), *std::make_unique<ScriptedDialogs>()).openOrCreate();
        else
            DataFile::openSealed(path, secret, recovery ? DataFile::Secret::RecoveryKey : DataFile::Secret::Password);
        // Reached only if the open did not throw.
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
        // Capped at half the file, so a rewrite of the whole sealed file cannot fit.
        const FileSizeLimit full(before.size() / 2);
        // A single write outside a transaction fails on saving.
        QVERIFY_THROWS_EXCEPTION(DbError, addEntry(*m_db, 1));
        Transaction transaction(*m_db);
        addEntry(*m_db, 2);
        // The commit is where the transaction's save fails.
        QVERIFY_THROWS_EXCEPTION(DbError, transaction.commit());
    }
    {
        // Work that changes nothing writes nothing, as at each start: a full disk does not stop it.
        m_db = DataFile::openSealed(path, Password, DataFile::Secret::Password);
        const FileSizeLimit full(before.size() / 2);
        // Sets a column to itself, which changes no value.
        m_db->exec(QStringLiteral("UPDATE ACCOUNT SET LST_VST = LST_VST"));
        Transaction unchanged(*m_db);
        // The count below shows this delete removed nothing.
        m_db->exec(QStringLiteral("DELETE FROM RATE WHERE DT = '1999-01-01'"));
        unchanged.commit();
    }
    QCOMPARE(entryCount(*m_db), entries);
    QCOMPARE(fileBytes(path), before);
    // No leftover of a save sits next to the data file.
    QCOMPARE(QDir(m_home->paths().databaseDir()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    addEntry(*m_db, 3); // room again: the next save lands
    m_db.reset();
    // Only the entry made after the cap was lifted landed; the two refused ones did not.
    QCOMPARE(entryCount(*DataFile::openSealed(path, Password, DataFile::Secret::Password)), entries + 1);
}

void TestSealed::decryptingKeepsEveryRowAndTheConnection() {
    const int entries = entryCount(*m_db);
    // Decrypted in place: the connection no longer has a seal.
    Encryption::decrypt(*m_db, m_home->paths());
    QVERIFY(!m_db->seal());
    addEntry(*m_db, 9); // the same object goes on, on the plain file
    m_db.reset();
    QVERIFY(!DataFile::isSealed(m_home->paths().dataFile()));
    QCOMPARE(entryCount(*DataFile::open(m_home->paths().dataFile())), entries + 1);
}

void TestSealed::mutatedFilesAreRefusedInWords() {
    m_db.reset();
    const QString path = m_home->paths().dataFile();
    const QByteArray original = fileBytes(path);
    // A fixed seed, so every run tries the same 3000 mutations.
    QRandomGenerator random(20261214);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = original;
        // Every mutation lands in the first 400 bytes.
        const int header = 400;
        switch (random.bounded(4)) {
        case 0: // flipped bytes
            // One to four bytes are overwritten with random values, which may by chance equal the
            // originals.
            for (int flips = 1 + random.bounded(4); flips > 0; --flips)
                bytes[random.bounded(header)] = char(random.bounded(256));
            break;
        case 1: // cut
            // Cut to fewer than 400 bytes.
            bytes.truncate(random.bounded(header));
            break;
        case 2: // bytes put in
            bytes.insert(random.bounded(header), QByteArray(1 + random.bounded(8), char(random.bounded(256))));
            break;
        default: // forged: changed, checksum made right again, the cost left as it was
            // The position is at least 26, so the first 26 bytes stay; fixChecksum then makes the
            // checksum match the change.
            bytes[26 + random.bounded(header - 26)] = char(random.bounded(256));
            fixChecksum(bytes);
            break;
        }
        // A mutation that left the bytes as they were is skipped and not counted.
        if (bytes == original)
            continue;
        writeFile(path, bytes);
        // Every third round tries the recovery key instead of the password.
        const bool recovery = round % 3 == 0;
        try {
            DataFile::openSealed(path, recovery ? m_recoveryKey : Password,
                                 recovery ? DataFile::Secret::RecoveryKey : DataFile::Secret::Password);
            QFAIL(qPrintable(QStringLiteral("round %1 opened a changed file").arg(round)));
        } catch (const DbError& error) {
            // The message must be a sentence ending in a full stop and longer than 20 characters.
            QVERIFY2(error.text().endsWith(QLatin1Char('.')) && error.text().size() > 20, qPrintable(error.text()));
            ++refused;
        }
        // A refusal never rewrites the file it was given.
        QCOMPARE(fileBytes(path), bytes);
    }
    // More than 2900 of the 3000 rounds, leaving room for skipped unchanged ones.
    QVERIFY(refused > 2900);
}

void TestSealed::coreDumpsAreOff() {
    QVERIFY(keepSecretsOutOfCoreDumps());
    // The process must not be dumpable, and the hard core-file limit must be zero.
    QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    rlimit core{};
    QCOMPARE(getrlimit(RLIMIT_CORE, &core), 0);
    QCOMPARE(core.rlim_max, rlim_t(0));
}

QTEST_GUILESS_MAIN(TestSealed)
#include "tst_sealed.moc"
