#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/exchange/EntryImport.h"
#include "core/storage/DataFile.h"
#include "core/storage/Encryption.h"
#include "core/storage/LoginSecurity.h"
#include "core/storage/Snapshots.h"

#include <QTest>

class TestSnapshots : public QObject {
    Q_OBJECT
private slots:
    void restoringGivesBackTheRows_data();
    void restoringGivesBackTheRows();
    void pruningKeepsSevenDailyAndTenEvents();
    void aDamagedSnapshotChangesNothing();
};

namespace {

const QDateTime Noon(QDate(2026, 12, 13), QTime(12, 0));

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
        Encryption::encrypt(*db, home.paths(), QStringLiteral("pw"), recoveryKey, SealedFile::Cost::least());
    }
    const QByteArray before = rowsOf(*db);
    Snapshots::take(*db, QStringLiteral("import"), Noon);
    db->exec(QStringLiteral("DELETE FROM RATE WHERE DT > '2020-01-01'"));
    const QByteArray changed = rowsOf(*db);
    QVERIFY(changed != before);

    const std::vector<Snapshots::Snapshot> kept = Snapshots::list(db->path());
    QCOMPARE(kept.size(), std::size_t(1));
    QCOMPARE(kept[0].reason, QStringLiteral("import"));
    QCOMPARE(kept[0].taken, Noon);
    QCOMPARE(kept[0].accounts, 1);
    QCOMPARE(kept[0].entries, 31);
    QCOMPARE(fileBytes(kept[0].path).contains("SQLite format 3"), !encrypted);
    Snapshots::restore(*db, kept[0], Noon.addSecs(60));
    QCOMPARE(rowsOf(*db), before);
    // The state it replaced is kept too, and the restore reached the file.
    QCOMPARE(Snapshots::list(db->path()).front().reason, QStringLiteral("restore"));
    QCOMPARE(Snapshots::list(db->path()).front().entries, changed.count('\n'));
    const QString path = db->path();
    db.reset();
    db = encrypted ? DataFile::openSealed(path, QStringLiteral("pw"), DataFile::Secret::Password) : DataFile::open(path);
    QCOMPARE(rowsOf(*db), before);
}

void TestSnapshots::pruningKeepsSevenDailyAndTenEvents() {
    TestHome home;
    QVERIFY(home.paths().prepare());
    ScriptedDialogs dialogs;
    std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
    for (int day = 0; day < 12; ++day) {
        Snapshots::takeDailyIfDue(*db, Noon.addDays(day));
        Snapshots::takeDailyIfDue(*db, Noon.addDays(day).addSecs(3600)); // once a day only
        Snapshots::take(*db, QStringLiteral("import"), Noon.addDays(day).addSecs(60));
    }
    const std::vector<Snapshots::Snapshot> kept = Snapshots::list(db->path());
    QCOMPARE(kept.size(), std::size_t(Snapshots::DailyKept + Snapshots::EventsKept));
    QCOMPARE(std::count_if(kept.begin(), kept.end(), [](const auto& s) { return s.reason == QStringLiteral("daily"); }), 7);
    // The newest stay.
    QCOMPARE(kept.front().taken, Noon.addDays(11).addSecs(60));
    QCOMPARE(kept.back().taken, Noon.addDays(2).addSecs(60));
    const auto oldestDaily = std::find_if(kept.rbegin(), kept.rend(), [](const auto& s) { return s.reason == QStringLiteral("daily"); });
    QCOMPARE(oldestDaily->taken, Noon.addDays(5));
}

void TestSnapshots::aDamagedSnapshotChangesNothing() {
    TestHome home;
    QVERIFY(home.paths().prepare());
    ScriptedDialogs dialogs;
    std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
    Snapshots::take(*db, QStringLiteral("import"), Noon);
    const Snapshots::Snapshot snapshot = Snapshots::list(db->path()).front();
    QByteArray bytes = fileBytes(snapshot.path);
    bytes.truncate(bytes.size() / 2);
    writeFile(snapshot.path, bytes);
    const QByteArray before = fileBytes(db->path());
    QVERIFY_THROWS_EXCEPTION(DbError, Snapshots::restore(*db, snapshot, Noon.addSecs(60)));
    QCOMPARE(fileBytes(db->path()), before);
    QCOMPARE(Snapshots::list(db->path()).size(), std::size_t(1));
}

QTEST_GUILESS_MAIN(TestSnapshots)
#include "tst_snapshots.moc"
