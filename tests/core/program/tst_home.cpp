/*
 * Tests how the home folder is chosen and prepared, and the lock that keeps a single copy of the
 * program running. SingleInstance::acquire returns an empty optional when it takes the lock and a
 * message when it refuses. A lock file holds a process id, a program name and a host name on
 * separate lines. Each lock case stages one such file, a folder, or a read-only home before
 * calling acquire.
 */
#include "TestHome.h"
#include "core/program/HomePaths.h"
#include "core/program/SingleInstance.h"

#include <QProcess>
#include <QTest>

class TestHomeFolder : public QObject {
    Q_OBJECT
private slots:
    void homeIsChosenByOptionThenEnvironment();
    void liveCopyHoldsTheLock();
    void lockFailuresAreToldApart_data();
    void lockFailuresAreToldApart();
    void lockOfACrashedCopyIsTakenOver();
    void memoIsMadeOnceAndThenKept();
    void settingsOfAnOlderHomeMoveOnce();
};

void TestHomeFolder::homeIsChosenByOptionThenEnvironment() {
    qputenv("TAMARINDLEDGER_HOME", "/from/environment");
    // An explicit option wins even when the environment variable is set. With neither, the XDG
    // data folder plus the program name is used.
    QCOMPARE(HomePaths::resolve(QStringLiteral("/from/option")), QStringLiteral("/from/option"));
    QCOMPARE(HomePaths::resolve(QString()), QStringLiteral("/from/environment"));
    qunsetenv("TAMARINDLEDGER_HOME");
    qputenv("XDG_DATA_HOME", "/xdg/data");
    QCOMPARE(HomePaths::resolve(QString()), QStringLiteral("/xdg/data/Tamarindledger"));
}

void TestHomeFolder::liveCopyHoldsTheLock() {
    TestHome home;
    const QString lock = home.path() + QStringLiteral("/app.lock");
    // first lives until the test ends, so its lock is still held when second tries.
    SingleInstance first(lock);
    QVERIFY(!first.acquire());
    SingleInstance second(lock);
    QCOMPARE(second.acquire(), QStringLiteral("Tamarindledger is already running."));
}

void TestHomeFolder::lockFailuresAreToldApart_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told"); // empty: taken over
    // Empty or unreadable locks are taken over. A lock from another host, a folder at the lock
    // path, or a home that cannot be written is each refused with its own message.
    QTest::newRow("empty lock") << "empty" << "";
    QTest::newRow("garbage lock") << "garbage" << "";
    QTest::newRow("another computer's") << "host" << "in use by Tamarindledger on the computer far-away";
    QTest::newRow("a folder in its place") << "folder" << "cannot be read or replaced";
    QTest::newRow("read-only home") << "readonly" << "could not be made: its folder is read-only";
}

void TestHomeFolder::lockFailuresAreToldApart() {
    QFETCH(QString, kind);
    QFETCH(QString, told);
    TestHome home;
    const QString lock = home.path() + QStringLiteral("/app.lock");
    if (kind == QLatin1String("empty"))
        writeFile(lock, {});
    else if (kind == QLatin1String("garbage"))
        writeFile(lock, "\xff\xfe not a lock");
    else if (kind == QLatin1String("host"))
        writeFile(lock, "1\ntamarindledger\nfar-away\n");
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(lock + QStringLiteral("/inside")));
    UnprivilegedFiles asUser(home.path());
    if (kind == QLatin1String("readonly"))
        QVERIFY(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::ExeOwner));
    SingleInstance instance(lock);
    const std::optional<QString> refusal = instance.acquire();
    // Permissions come back before any check, since a failing QVERIFY2 returns from the slot at
    // once and would leave the home read-only.
    QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (told.isEmpty())
        QVERIFY2(!refusal, qPrintable(refusal.value_or(QString())));
    else
        QVERIFY2(refusal && refusal->contains(told), qPrintable(refusal.value_or(QStringLiteral("taken"))));
}

void TestHomeFolder::lockOfACrashedCopyIsTakenOver() {
    TestHome home;
    const QString lock = home.path() + QStringLiteral("/app.lock");
    // A lock written by a process that has since ended, as a crash leaves it.
    QProcess gone;
    gone.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
    QVERIFY(gone.waitForStarted());
    // The pid is read while sleep still runs, because QProcess reports 0 once the process has
    // ended. After waitForFinished, that pid belongs to no running process.
    const qint64 pid = gone.processId();
    QVERIFY(gone.waitForFinished());
    // The lock names this very host, so the takeover rests on the ended pid and not on the host
    // field.
    writeFile(lock, QByteArray::number(pid) + "\ntst_home\n" +
                        QSysInfo::machineHostName().toUtf8() + "\n");
    SingleInstance next(lock);
    QVERIFY(!next.acquire());
}

void TestHomeFolder::memoIsMadeOnceAndThenKept() {
    TestHome home;
    const HomePaths paths = home.paths();
    // The first call writes the default memo. The second call, made after the user's text has
    // replaced it, must leave that text alone.
    paths.createMemoIfMissing();
    QFile memo(paths.memoFile());
    QVERIFY(memo.open(QIODevice::ReadOnly));
    QCOMPARE(memo.readAll(), QByteArray("This space can be used as memo.\n"));
    memo.close();
    writeFile(paths.memoFile(), "what the user wrote\n");
    paths.createMemoIfMissing();
    QVERIFY(memo.open(QIODevice::ReadOnly));
    QCOMPARE(memo.readAll(), QByteArray("what the user wrote\n"));
}

void TestHomeFolder::settingsOfAnOlderHomeMoveOnce() {
    TestHome home;
    const HomePaths paths = home.paths();
    const QString old = home.path() + QStringLiteral("/window.ini");
    writeFile(old, "[General]\ngeometry=old\n");
    // prepare() moves window.ini from the home root to the window settings path and deletes the
    // old file.
    QVERIFY(paths.prepare());
    QVERIFY(!QFile::exists(old));
    QCOMPARE(fileBytes(paths.windowSettings()), QByteArray("[General]\ngeometry=old\n"));
    // Settings already in place win over a stray copy in the home.
    writeFile(old, "[General]\ngeometry=stray\n");
    QVERIFY(paths.prepare());
    QCOMPARE(fileBytes(paths.windowSettings()), QByteArray("[General]\ngeometry=old\n"));
}

QTEST_GUILESS_MAIN(TestHomeFolder)
#include "tst_home.moc"
