/*
 * Tests sealed saves against each other and against odd filesystem entries at the data file's
 * place. A second connection whose save would overwrite a newer one is refused with
 * SQLITE_BUSY_SNAPSHOT, and its change is rolled back. A data file that is a symbolic link is
 * written through, so the link stays. A ".saving" leftover that is a link or a folder blocks the
 * save and is kept. A read-only data file refuses opening to write but can still be backed up.
 */
#include "SealedHome.h"
#include "core/program/DatabaseFailure.h"
#include "core/storage/Files.h"
#include "core/storage/Maintenance.h"

#include <sqlite3.h>

class TestSealedWriters : public QObject, private SealedHomeState {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }
    void aSecondWriterNeverLosesTheFirst();
    void oddFilesAtTheDataFilesPlace_data();
    void oddFilesAtTheDataFilesPlace();
    void readOnlyFileAndFolder();
};

void TestSealedWriters::aSecondWriterNeverLosesTheFirst() {
    // Two programs hold the same encrypted file in memory, as a window and a
    // companion on a second home that reaches it through a link.
    const QString path = m_home->paths().dataFile();
    // Opened before the first connection saves, so its view of the file turns stale.
    std::unique_ptr<Database> other = DataFile::openSealed(path, Password, DataFile::Secret::Password);
    addEntry(*m_db, 1);
    try {
        // Saving from the stale connection must be refused rather than replace the first save.
        addEntry(*other, 2);
        QFAIL("the second save replaced the first");
    } catch (const DbError& error) {
        QCOMPARE(error.code(), SQLITE_BUSY_SNAPSHOT);
        QVERIFY2(error.text().contains(QStringLiteral("saved by another program")), qPrintable(error.text()));
        // inWords gives the reason in words for the user.
        QVERIFY(inWords(error, path).reason.startsWith(QStringLiteral("another program saved the data file")));
    }
    // The refused connection rolled back its change, so it holds one entry fewer than the first.
    QCOMPARE(entryCount(*other), entryCount(*m_db) - 1); // the refused change went back too
    m_db.reset();
    other.reset();
    std::unique_ptr<Database> again = DataFile::openSealed(path, Password, DataFile::Secret::Password);
    // The file keeps the first writer's entry and has none of the second's.
    QCOMPARE(again->scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE DT = '2030-01-02'")).toInt(), 1);
    QCOMPARE(again->scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE DT = '2030-01-03'")).toInt(), 0);
    // Opened again, it saves.
    addEntry(*again, 2);
}

void TestSealedWriters::oddFilesAtTheDataFilesPlace_data() {
    QTest::addColumn<QString>("odd");
    QTest::newRow("the data file is a link") << "link";
    QTest::newRow("a save's leftover is a link") << "saving link";
    QTest::newRow("a save's leftover is a folder") << "saving folder";
    QTest::newRow("a plain data file that is a link, compacted") << "plain link";
}

void TestSealedWriters::oddFilesAtTheDataFilesPlace() {
    QFETCH(QString, odd);
    const QString path = m_home->paths().dataFile();
    // A folder outside the home, removed when the test ends.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("outside"));
    // A file that is not the home's; no save may touch it.
    writeFile(outside, "someone else's file");
    if (odd == QLatin1String("link") || odd == QLatin1String("plain link")) {
        if (odd == QLatin1String("plain link"))
            Encryption::decrypt(*m_db, m_home->paths());
        m_db.reset();
        const QString target = elsewhere.filePath(QStringLiteral("real.mdb"));
        QVERIFY(QFile::rename(path, target));
        // The real file moves outside and a link takes its place.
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
        // The link still points at the same target after the save.
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        if (odd == QLatin1String("link"))
            QCOMPARE(DataFile::openSealed(target, Password, DataFile::Secret::Password)
                         ->scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE DT = '2030-01-02'"))
                         .toInt(),
                     1);
        return;
    }
    // The name a save would use for its unfinished copy.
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
        // The save stops with a message saying something is in the way.
        QVERIFY2(error.text().contains(QStringLiteral("is in the way")), qPrintable(error.text()));
    }
    QCOMPARE(fileBytes(path), before);
    // The save did not write through the link into the outside file.
    QCOMPARE(fileBytes(outside), QByteArray("someone else's file"));
    // At the next start it is left for the user, not removed.
    removeUnfinishedSave(path);
    // The leftover is still a link or a folder.
    QVERIFY(QFileInfo(leftover).isSymLink() || QFileInfo(leftover).isDir());
}

void TestSealedWriters::readOnlyFileAndFolder() {
    m_db.reset();
    const QString path = m_home->paths().dataFile();
    const QString folder = m_home->paths().databaseDir();
    const QString outside = m_home->path() + QStringLiteral("/copies");
    QVERIFY(QDir().mkdir(outside));
    // The data file becomes owner read-only, which the end of the test checks as 0400.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    const QByteArray before = fileBytes(path);
    {
        const UnprivilegedFiles asTheUser(m_temporary->path()); // the home lives below it
        // Refused as a plain read-only file is, never replaced by a save.
        try {
            DataFile::openSealed(path, Password, DataFile::Secret::Password);
            QFAIL("opened to write");
        } catch (const DbError& error) {
            // A read-only data file is refused with SQLITE_READONLY.
            QVERIFY2(error.code() == SQLITE_READONLY, qPrintable(error.text()));
        }
        // Copied from, though: a backup reads only.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        std::unique_ptr<Database> db = DataFile::openToRead(path, Password);
        Maintenance::backupDataFile(*db, outside + QStringLiteral("/backup.mdb"));
        // Write permission on the folder comes back before asTheUser goes out of scope.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(unixMode(path), 0400);
    // The backup of a sealed file is sealed too.
    QVERIFY(DataFile::isSealed(outside + QStringLiteral("/backup.mdb")));
}

QTEST_GUILESS_MAIN(TestSealedWriters)
#include "tst_sealedwriters.moc"
