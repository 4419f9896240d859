/*
 * Tests storage maintenance on a freshly created data file in a throwaway home. It covers login
 * credentials kept as an argon2id hash, how backup target names are formed, backups that copy the
 * data or fail without harming anything, and compaction that shrinks the file or fails leaving the
 * folder as it was. init builds a new TestHome and opens or creates the database before each test.
 * cleanup closes the database before dropping the home, so the file is released before its folder
 * goes. Each failure case checks the DbError text and also that the original file's bytes did not
 * change.
 */
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/storage/DataFile.h"
#include "core/storage/LoginSecurity.h"
#include "core/storage/Maintenance.h"

#include <QDir>
#include <QTest>

#include <unistd.h>

class TestMaintenance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loginAddVerifyRemove();
    void backupTargets();
    void backupCopiesTheData();
    void failedBackupLosesNothing_data();
    void failedBackupLosesNothing();
    void compaction();
    void failedCompactionLeavesOnlyTheUsersFiles_data();
    void failedCompactionLeavesOnlyTheUsersFiles();

private:
    std::unique_ptr<TestHome> m_home;
    // Open on the data file inside m_home, so it must be reset before m_home, which is the order
    // cleanup uses.
    std::unique_ptr<Database> m_db;
};

void TestMaintenance::init() {
    m_home = std::make_unique<TestHome>();
    // The home's folders must be ready before the data file can be created; QVERIFY ends init here
    // if they are not.
    QVERIFY(m_home->paths().prepare());
    ScriptedDialogs dialogs;
    // The new file gets the sample content; the tests below rely on it holding 31 RATE rows and
    // 150 CRRNCY rows.
    m_db = DataFile(m_home->paths(), dialogs).openOrCreate();
}

void TestMaintenance::cleanup() {
    m_db.reset();
    m_home.reset();
}

void TestMaintenance::loginAddVerifyRemove() {
    // With no login set, read gives an empty user, and verify refuses even empty credentials.
    QCOMPARE(LoginSecurity::read(*m_db).user, QString());
    QVERIFY(!LoginSecurity::verify(*m_db, QString(), QString()));
    LoginSecurity::add(*m_db, QStringLiteral("Ann"), QStringLiteral("Tamarind-Ş3cret"));
    const QString stored = m_db->scalar(QStringLiteral("SELECT PWD FROM APPLICATION")).toString();
    // The stored value must be an argon2id hash string; on failure the message prints what was
    // stored.
    QVERIFY2(stored.startsWith(QStringLiteral("$argon2id$")), qPrintable(stored));
    // No part of the password may appear in plain text in the stored value.
    QVERIFY(!stored.contains(QStringLiteral("ecret"), Qt::CaseInsensitive));
    QCOMPARE(LoginSecurity::read(*m_db).user, QStringLiteral("Ann"));
    // User name and password both match regardless of case, including the case pair of the
    // non-ASCII letter.
    QVERIFY(LoginSecurity::verify(*m_db, QStringLiteral("aNN"), QStringLiteral("TAMARIND-ş3CRET")));
    // A password missing its last character, or a longer user name, must not match.
    QVERIFY(!LoginSecurity::verify(*m_db, QStringLiteral("Ann"), QStringLiteral("Tamarind-Ş3cre")));
    QVERIFY(!LoginSecurity::verify(*m_db, QStringLiteral("Anna"), QStringLiteral("Tamarind-Ş3cret")));
    LoginSecurity::setShowUser(*m_db, true);
    QVERIFY(LoginSecurity::read(*m_db).showUser);
    LoginSecurity::remove(*m_db);
    // remove clears both columns but keeps the single APPLICATION row.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM APPLICATION WHERE USR IS NULL AND PWD IS NULL")).toInt(), 1);
}

void TestMaintenance::backupTargets() {
    // ".mdb" is appended unless the name already ends in lowercase ".mdb"; an uppercase ".MDB"
    // gets the suffix added again, and an absolute path ending in ".mdb" is kept as it is.
    QCOMPARE(Maintenance::backupTarget(QStringLiteral("copy")), QStringLiteral("copy.mdb"));
    QCOMPARE(Maintenance::backupTarget(QStringLiteral("COPY.MDB")), QStringLiteral("COPY.MDB.mdb"));
    QCOMPARE(Maintenance::backupTarget(QStringLiteral("/a/b.mdb")), QStringLiteral("/a/b.mdb"));
}

void TestMaintenance::backupCopiesTheData() {
    const QString target = m_home->path() + QStringLiteral("/backup.mdb");
    // An older file at the target must be replaced by the backup.
    writeFile(target, "an older backup");
    Maintenance::backupDataFile(*m_db, target);
    // The backup is owner read and write only (0600), whatever the mode of the file it replaced.
    QCOMPARE(unixMode(target), 0600);
    std::unique_ptr<Database> copy = DataFile::open(target);
    QCOMPARE(copy->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(), 31);
    QCOMPARE(copy->scalar(QStringLiteral("SELECT count(*) FROM CRRNCY")).toInt(), 150);
    // A successful backup leaves no ".part" file behind in the home.
    QCOMPARE(QDir(m_home->path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
}

void TestMaintenance::failedBackupLosesNothing_data() {
    // kind picks how the backup is made to fail; cause is text the error message must contain.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("no such folder") << "missing" << "does not exist";
    QTest::newRow("read-only folder") << "readonly" << "unable to open";
    QTest::newRow("full disk") << "full" << "(File too large)";
}

void TestMaintenance::failedBackupLosesNothing() {
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    const QString data = m_home->paths().dataFile();
    const QByteArray before = fileBytes(data);
    QString target = m_home->path() + QStringLiteral("/out/backup.mdb");
    if (kind == QLatin1String("missing"))
        target = m_home->path() + QStringLiteral("/none/backup.mdb");
    // The "/out" folder is made in every case, so only the missing case lacks the target's folder.
    QVERIFY(QDir().mkpath(m_home->path() + QStringLiteral("/out")));
    if (kind != QLatin1String("missing"))
        writeFile(target, "an older backup");
    bool failed = false;
    if (kind == QLatin1String("full")) {
        // Caps the file size at 4096 bytes for the try block, so writing the copy fails with "File
        // too large".
        const FileSizeLimit full(4096);
        try {
            Maintenance::backupDataFile(*m_db, target);
        } catch (const DbError& error) {
            failed = error.text().contains(cause);
            // A failure with another message is logged so it can be seen; failed stays false and
            // the QVERIFY below fails.
            if (!failed)
                qWarning() << error.text();
        }
    } else if (kind == QLatin1String("readonly")) {
        // The folder keeps only owner read and execute, so the target in it cannot be created or
        // replaced.
        QVERIFY(QFile::setPermissions(m_home->path() + QStringLiteral("/out"), QFile::ReadOwner | QFile::ExeOwner));
        UnprivilegedFiles asUser(m_home->path());
        try {
            Maintenance::backupDataFile(*m_db, target);
        } catch (const DbError& error) {
            failed = error.text().contains(cause);
            if (!failed)
                qWarning() << error.text();
        }
    } else {
        try {
            Maintenance::backupDataFile(*m_db, target);
        } catch (const DbError& error) {
            failed = error.text().contains(cause);
            if (!failed)
                qWarning() << error.text();
        }
    }
    // A call that returns without throwing also leaves failed false.
    QVERIFY(failed);
    // The data file's bytes are exactly as before the attempt.
    QCOMPARE(fileBytes(data), before);
    if (kind != QLatin1String("missing"))
        QCOMPARE(fileBytes(target), QByteArray("an older backup"));
    // The data file is still open and in use.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(), 31);
    // The connection can still write after the failed backup.
    m_db->exec(QStringLiteral("UPDATE APPLICATION SET RmndrDay = 5"));
}

void TestMaintenance::compaction() {
    const QString data = m_home->paths().dataFile();
    // Pages freed by deleted rows: the compacted file is smaller.
    m_db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                              "INSERT INTO RATE (ACCT_KY, DT, CMNT) SELECT 1, date('1900-01-01', '+' || i || ' days'), "
                              "printf('%.200c', 'x') FROM n"));
    // The insert adds 3000 RATE rows for account 1, one per day, each with a 200-character
    // comment; deleting the older ones frees pages that compaction can drop.
    m_db->exec(QStringLiteral("DELETE FROM RATE WHERE DT < '1990-01-01'"));
    const QByteArray before = fileBytes(data);
    // A stale "_old" file must be replaced by the file as it was before compacting.
    writeFile(data + QStringLiteral("_old"), "left from before");
    // compactDataFile takes the pointer itself and leaves it null, as checked next.
    Maintenance::compactDataFile(m_db);
    QVERIFY(!m_db);
    // The file as it was just before compacting is kept as "_old", byte for byte.
    QCOMPARE(fileBytes(data + QStringLiteral("_old")), before);
    QVERIFY(!QFile::exists(data + QStringLiteral("_compact"))); // renamed into place
    QVERIFY(fileBytes(data).size() < before.size());
    // Both the compacted file and the kept "_old" file are 0600.
    for (const QString& suffix : {QStringLiteral(""), QStringLiteral("_old")})
        QCOMPARE(unixMode(data + suffix), 0600);
    // The data file is reopened because compaction released the connection.
    m_db = DataFile::open(data);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM CRRNCY")).toInt(), 150);
}

void TestMaintenance::failedCompactionLeavesOnlyTheUsersFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    // A dangling link at the "_compact" name makes opening the copy fail; a size cap at half the
    // file makes writing it fail.
    QTest::newRow("compacted copy goes nowhere") << "link" << "unable to open";
    QTest::newRow("full disk") << "full" << "File too large";
}

void TestMaintenance::failedCompactionLeavesOnlyTheUsersFiles() {
    QFETCH(QString, kind);
    QFETCH(QString, cause);
    const QString data = m_home->paths().dataFile();
    const QByteArray before = fileBytes(data);
    // QDir::System makes the listing include dangling links, so a "_compact" link left behind
    // would show up.
    const QStringList files = QDir(m_home->paths().databaseDir()).entryList(QDir::Files | QDir::System);
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(m_home->path() + QStringLiteral("/gone/x.mdb"), data + QStringLiteral("_compact")));
    QString told;
    {
        // With a full disk, no room for a whole copy of the file.
        std::optional<FileSizeLimit> full;
        if (kind == QLatin1String("full"))
            full.emplace(before.size() / 2);
        try {
            // m_db is reassigned at the end whatever this call leaves in it.
            Maintenance::compactDataFile(m_db);
        } catch (const DbError& error) {
            told = error.text();
        }
    }
    QVERIFY2(told.contains(cause), qPrintable(told));
    QCOMPARE(fileBytes(data), before);
    // The listing was taken before the link was made, so the link and any partial copy must be
    // gone afterwards.
    QCOMPARE(QDir(m_home->paths().databaseDir()).entryList(QDir::Files | QDir::System), files);
    m_db = DataFile::open(data);
    // The reopened file still holds the sample's 31 RATE rows.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(), 31);
}

QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
