/*
 * Tests snapshots of the data file: taking, listing and restoring them for plain and encrypted
 * files, pruning to a fixed number, refusing damaged snapshots without changing anything, going by
 * a snapshot's content rather than its name, and removing unfinished saves. Each test builds its
 * own TestHome and opens or creates the sample database. Every take and restore is given a fixed
 * time based on Noon, so the times and order of snapshots are known. rowsOf turns the RATE table
 * into bytes, so the rows before and after can be compared directly.
 */
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/exchange/EntryImport.h"
#include "core/storage/DataFile.h"
#include "core/storage/Encryption.h"
#include "core/storage/LoginSecurity.h"
#include "core/storage/Snapshots.h"

#include <QTemporaryDir>
#include <QTest>

class TestSnapshots : public QObject {
    Q_OBJECT
private slots:
    void restoringGivesBackTheRows_data();
    void restoringGivesBackTheRows();
    void pruningKeepsSevenDailyAndTenEvents();
    void aDamagedSnapshotChangesNothing_data();
    void aDamagedSnapshotChangesNothing();
    void aSwappedSnapshotIsToldByWhatItHolds();
    void unfinishedSavesAreRemoved();
};

namespace {

// The fixed moment passed to every take and restore, so the times of snapshots are known.
const QDateTime Noon(QDate(2026, 12, 13), QTime(12, 0));

// Each RATE row becomes its six columns as text, each followed by '|', with one line per row. The
// order by account and date makes equal tables give equal bytes, and the number of '\n' equals the
// number of rows.
QByteArray rowsOf(Database& db) {
    QByteArray rows;
    db.forEachRow(QStringLiteral("SELECT DT, ACCT_KY, PRNCPL, BLNCE, RT, CMNT FROM RATE ORDER BY ACCT_KY, DT"), {},
                  [&](const SqlRow& row) {
                      for (int column = 0; column < 6; ++column)
                          rows += row.text(column).toUtf8() + '|';
                      rows += '\n';
                  });
    return rows;
}

} // namespace

void TestSnapshots::restoringGivesBackTheRows_data() {
    QTest::addColumn<bool>("encrypted");
    QTest::newRow("plain") << false;
    QTest::newRow("encrypted") << true;
}

void TestSnapshots::restoringGivesBackTheRows() {
    QFETCH(bool, encrypted);
    TestHome home;
    QVERIFY(home.paths().prepare());
    ScriptedDialogs dialogs;
    std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
    if (encrypted) {
        QString recoveryKey;
        LoginSecurity::add(*db, QStringLiteral("Ann"), QStringLiteral("pw"));
        // A login with the same password is added before encrypting with the lowest cost.
        Encryption::encrypt(*db, home.paths(), QStringLiteral("pw"), recoveryKey, SealedFile::Cost::least());
    }
    const QByteArray before = rowsOf(*db);
    Snapshots::take(*db, QStringLiteral("import"), Noon);
    // Removing rows makes the restore's effect visible.
    db->exec(QStringLiteral("DELETE FROM RATE WHERE DT > '2020-01-01'"));
    const QByteArray changed = rowsOf(*db);
    QVERIFY(changed != before);

    const std::vector<Snapshots::Snapshot> kept = Snapshots::list(db->path());
    QCOMPARE(kept.size(), std::size_t(1));
    QCOMPARE(kept[0].reason, QStringLiteral("import"));
    QCOMPARE(kept[0].taken, Noon);
    // The account and entry counts come from the snapshot: the sample's 1 account and 31 entries.
    QCOMPARE(kept[0].accounts, 1);
    QCOMPARE(kept[0].entries, 31);
    // A plain snapshot shows the SQLite header text; an encrypted one does not.
    QCOMPARE(fileBytes(kept[0].path).contains("SQLite format 3"), !encrypted);
    Snapshots::restore(*db, kept[0], Noon.addSecs(60));
    QCOMPARE(rowsOf(*db), before);
    // The state it replaced is kept too, and the restore reached the file.
    QCOMPARE(Snapshots::list(db->path()).front().reason, QStringLiteral("restore"));
    QCOMPARE(Snapshots::list(db->path()).front().entries, changed.count('\n'));
    const QString path = db->path();
    db.reset();
    // Reopened from disk, with the password when encrypted, to prove the restore reached the file.
    db = encrypted ? DataFile::openSealed(path, QStringLiteral("pw"), DataFile::Secret::Password) : DataFile::open(path);
    QCOMPARE(rowsOf(*db), before);
}

void TestSnapshots::pruningKeepsSevenDailyAndTenEvents() {
    TestHome home;
    QVERIFY(home.paths().prepare());
    ScriptedDialogs dialogs;
    std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
    // Twelve days, each with two daily attempts an hour apart and one import a minute after noon.
    for (int day = 0; day < 12; ++day) {
        Snapshots::takeDailyIfDue(*db, Noon.addDays(day));
        Snapshots::takeDailyIfDue(*db, Noon.addDays(day).addSecs(3600)); // once a day only
        Snapshots::take(*db, QStringLiteral("import"), Noon.addDays(day).addSecs(60));
    }
    const std::vector<Snapshots::Snapshot> kept = Snapshots::list(db->path());
    // 12 dailies and 12 imports were taken; the newest DailyKept dailies and EventsKept events
    // stay.
    QCOMPARE(kept.size(), std::size_t(Snapshots::DailyKept + Snapshots::EventsKept));
    QCOMPARE(std::count_if(kept.begin(), kept.end(), [](const auto& s) { return s.reason == QStringLiteral("daily"); }), 7);
    // The newest stay.
    QCOMPARE(kept.front().taken, Noon.addDays(11).addSecs(60));
    // The oldest kept entry is the day-2 import: the imports of days 2 to 11 make ten.
    QCOMPARE(kept.back().taken, Noon.addDays(2).addSecs(60));
    const auto oldestDaily = std::find_if(kept.rbegin(), kept.rend(), [](const auto& s) { return s.reason == QStringLiteral("daily"); });
    // The dailies of days 5 to 11 make seven.
    QCOMPARE(oldestDaily->taken, Noon.addDays(5));
}

void TestSnapshots::aDamagedSnapshotChangesNothing_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<QString>("told");
    // An empty told matches any message: only the refusal is checked.
    QTest::newRow("cut in half") << "cut" << false << "";
    QTest::newRow("entries of no account") << "references" << false << "refer to rows that are not there";
    QTest::newRow("one byte flipped, encrypted") << "flip" << true << "damaged";
}

void TestSnapshots::aDamagedSnapshotChangesNothing() {
    QFETCH(QString, damage);
    QFETCH(bool, encrypted);
    QFETCH(QString, told);
    TestHome home;
    QVERIFY(home.paths().prepare());
    ScriptedDialogs dialogs;
    std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
    if (encrypted) {
        QString recoveryKey;
        LoginSecurity::add(*db, QStringLiteral("Ann"), QStringLiteral("pw"));
        Encryption::encrypt(*db, home.paths(), QStringLiteral("pw"), recoveryKey, SealedFile::Cost::least());
    }
    Snapshots::take(*db, QStringLiteral("import"), Noon);
    const Snapshots::Snapshot snapshot = Snapshots::list(db->path()).front();
    QByteArray bytes = fileBytes(snapshot.path);
    if (damage == QLatin1String("cut")) {
        bytes.truncate(bytes.size() / 2);
    } else if (damage == QLatin1String("flip")) {
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
    } else {
        // The copy is broken by deleting the sample account with foreign keys off, so its entries
        // point at nothing.
        std::unique_ptr<Database> broken = db->copyInMemory();
        broken->exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        broken->exec(QStringLiteral("DELETE FROM ACCOUNT WHERE ACCT_NM = 'A Sample'"));
        // The broken copy's bytes replace the snapshot file.
        bytes = broken->image();
    }
    writeFile(snapshot.path, bytes);
    const QByteArray before = fileBytes(db->path());
    try {
        Snapshots::restore(*db, snapshot, Noon.addSecs(60));
        QFAIL("restored");
    } catch (const DbError& error) {
        QVERIFY2(error.text().contains(told), qPrintable(error.text()));
    }
    QCOMPARE(fileBytes(db->path()), before);
    // Still one snapshot: a refused restore saves no "restore" snapshot.
    QCOMPARE(Snapshots::list(db->path()).size(), std::size_t(1));
}

void TestSnapshots::aSwappedSnapshotIsToldByWhatItHolds() {
    TestHome home;
    QVERIFY(home.paths().prepare());
    ScriptedDialogs dialogs;
    std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
    Snapshots::take(*db, QStringLiteral("import"), Noon);
    // The new name claims another time and 231 entries.
    const QString swapped = Snapshots::folderOf(db->path()) + QStringLiteral("/20261213-110000-000_import_3-231.snapshot");
    QVERIFY(QFile::rename(Snapshots::list(db->path()).front().path, swapped));
    const Snapshots::Snapshot named = Snapshots::list(db->path()).front();
    // The listing reads the counts from the file name.
    QCOMPARE(named.entries, 231);
    // inspect reads the counts from the snapshot's contents.
    QCOMPARE(Snapshots::inspect(*db, named).entries, 31);
    // The snapshot restore returns carries the counts of what it held.
    const Snapshots::Snapshot restored = Snapshots::restore(*db, named, Noon.addSecs(60));
    QCOMPARE(restored.accounts, 1);
    // The description ends with the counts, with "account" in the singular for 1.
    QVERIFY2(Snapshots::describe(restored).endsWith(QStringLiteral("1 account, 31 entries")),
             qPrintable(Snapshots::describe(restored)));
}

void TestSnapshots::unfinishedSavesAreRemoved() {
    TestHome home;
    QVERIFY(home.paths().prepare());
    ScriptedDialogs dialogs;
    std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
    Snapshots::take(*db, QStringLiteral("import"), Noon);
    const QString folder = Snapshots::folderOf(db->path());
    // What kills left: a snapshot and a save never finished; a link of that name is someone else's.
    writeFile(folder + QStringLiteral("/20261213-130000-000_import_1-31.snapshot.saving"), "part of a copy");
    // A save of the data file that was never finished.
    writeFile(db->path() + QStringLiteral(".saving"), "part of a save");
    QTemporaryDir elsewhere;
    // A link with an unfinished-snapshot name, pointing outside the folder.
    QVERIFY(QFile::link(elsewhere.path(), folder + QStringLiteral("/20261213-140000-000_import_1-31.snapshot.saving")));
    Snapshots::removeUnfinished(db->path());
    // Only the finished snapshot and the link remain.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("20261213-120000-000_import_1-31.snapshot"),
                          QStringLiteral("20261213-140000-000_import_1-31.snapshot.saving")}));
    // The unfinished save beside the data file is gone too.
    QVERIFY(!QFileInfo::exists(db->path() + QStringLiteral(".saving")));
}

QTEST_GUILESS_MAIN(TestSnapshots)
#include "tst_snapshots.moc"
