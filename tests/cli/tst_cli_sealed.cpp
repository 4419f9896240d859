/*
 * Tests the command-line companion against an encrypted ("sealed") data file by running it as a
 * child process and checking its exit status, its messages and the file's bytes afterwards.
 * Helpers in the anonymous namespaces build a sample home, either plain or sealed under the one
 * fixed Password, count entries by opening the sealed file directly, and start the companion with
 * the password on standard input, sometimes killing it at a random moment. Each slot makes its own
 * TestHome, so slots share no data file. Kills, injected failures and two racing writers check
 * that the file still opens whole afterwards, and that a reported success matches the change found
 * in the file.
 */
#include "CliRun.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/storage/DataFile.h"
#include "core/storage/LoginSecurity.h"

#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <csignal>

#include <sys/stat.h>

namespace {

// Holds a non-ASCII letter, so each channel must carry UTF-8 intact; the tests send it as its
// UTF-8 bytes ending in a newline.
const QString Password = QStringLiteral("pw-Ş3cret");

// The sample home, its data file encrypted under Password at the least cost.
void makeSealedHome(const TestHome& home, SealedFile::Cost cost = SealedFile::Cost::least()) {
    ScriptedDialogs dialogs;
    // A failing QVERIFY here returns from this helper only, not from the calling test, which then
    // goes on with a home that was never prepared.
    QVERIFY(home.paths().prepare());
    std::unique_ptr<Database> plain = DataFile(home.paths(), dialogs).openOrCreate();
    // The login is added before sealing so the sealed file carries user Ann; makePlainHome skips
    // this, which is why encrypting there needs --user.
    LoginSecurity::add(*plain, QStringLiteral("Ann"), Password);
    // The recovery key made here is thrown away; tests that need one take it from the companion's
    // encrypt output instead.
    QString recoveryKey;
    // The cost defaults to least() so the many opens in these tests stay quick;
    // writersThroughALinkTakeTurns passes tuned() to make each open slow.
    plain->sealWith(SealedFile::create(Password, recoveryKey, cost));
}

// Opens the file directly, not through the companion, and counts RATE rows; each one-entry import
// in these tests adds exactly one row when it lands.
qint64 sealedEntryCount(const QString& dataFile) {
    return DataFile::openSealed(dataFile, Password, DataFile::Secret::Password)
        ->scalar(QStringLiteral("SELECT count(*) FROM RATE"))
        .toLongLong();
}

// The companion given the password, then killed after `microseconds` wherever it is.
void killedAfter(const QStringList& arguments, int microseconds) {
    QProcess cli;
    cli.start(QStringLiteral(CLI_PATH), arguments);
    QVERIFY(cli.waitForStarted());
    // The password is written and standard input closed before the sleep, so a late kill finds the
    // run past reading its input.
    cli.write(Password.toUtf8() + '\n');
    cli.waitForBytesWritten();
    cli.closeWriteChannel();
    // A delay of 0 kills right after the write; delays longer than the run let it finish before
    // the kill arrives.
    QThread::usleep(microseconds);
    ::kill(pid_t(cli.processId()), SIGKILL);
    // Reaps the killed child so the next run starts with no earlier process still alive.
    cli.waitForFinished();
}

// Appends the home and the stdin channel after the command's own arguments, e.g. {"encrypt"}
// becomes {"encrypt", "--home", <path>, "--password-stdin"}.
QStringList onHome(const TestHome& home, const QStringList& arguments) {
    return arguments + QStringList{QStringLiteral("--home"), home.path(), QStringLiteral("--password-stdin")};
}

} // namespace

// QtTest runs these slots in declaration order, feeding each one that has a _data partner once per
// row.
class TestCliSealed : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before any slot.
    void initTestCase() { keepSettingsApart(); }
    void passwordChannels_data();
    void passwordChannels();
    void encryptAndDecrypt();
    void savesSurviveKills();
    void savesSurviveFaults_data();
    void savesSurviveFaults();
    void onePasswordRule_data();
    void onePasswordRule();
    void endlessInputIsRefused();
    void plainFileWhereAnEncryptedOneWas();
    void newRecoveryKey();
    void bothProgramsKeepSecretsOutOfCoreDumps();
    void writersThroughALinkTakeTurns();
    void encryptKilledAtRandom();
    void outputsThatAreNoFiles();
};

void TestCliSealed::passwordChannels_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");
    // Even the rows that must refuse get the right password on standard input, so a refusal cannot
    // come from missing input.
    const QByteArray typed = Password.toUtf8() + '\n';
    QTest::newRow("standard input") << QStringList{QStringLiteral("--password-stdin")} << typed << 0 << "A Sample";
    // PASSWORD_FILE is a placeholder: the real path exists only once passwordChannels makes its
    // temporary folder.
    QTest::newRow("a file") << QStringList{QStringLiteral("--password-file"), QStringLiteral("PASSWORD_FILE")}
                            << QByteArray() << 0 << "A Sample";
    // Both command-line forms must be refused with status 2 although the correct password also
    // waits on standard input.
    QTest::newRow("on the command line") << QStringList{QStringLiteral("--password=") + Password} << typed << 2
                                         << "never taken on the command line";
    QTest::newRow("as a value") << QStringList{QStringLiteral("--password"), Password} << typed << 2
                                << "never taken on the command line";
    // With no channel named, the run exits 1 and its message must point the user at
    // --password-stdin.
    QTest::newRow("not given") << QStringList() << typed << 1 << "--password-stdin";
    QTest::newRow("wrong") << QStringList{QStringLiteral("--password-stdin")} << QByteArray("pw\n") << 1
                           << "password is wrong";
}

void TestCliSealed::passwordChannels() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, told);
    TestHome home;
    makeSealedHome(home);
    QTemporaryDir secrets;
    const QString passwordFile = secrets.filePath(QStringLiteral("password"));
    writeFile(passwordFile, Password.toUtf8() + "\n");
    // Swaps the placeholder for the file just written, which holds the password and a newline.
    options.replaceInStrings(QStringLiteral("PASSWORD_FILE"), passwordFile);
    // Every row, successes included, must leave the data file byte for byte as it was, since
    // accounts only reads.
    const QByteArray before = fileBytes(home.paths().dataFile());
    const Result result =
        runCli(QStringList{QStringLiteral("accounts"), QStringLiteral("--home"), home.path()} + options, input);
    QCOMPARE(result.status, status);
    // The expected words may appear on either stream, so both are searched together.
    QVERIFY2((result.out + result.err).contains(told), qPrintable(result.out + result.err));
    // Told in words, without the engine's code.
    QVERIFY2(!result.err.contains(QStringLiteral("error 23")), qPrintable(result.err));
    QCOMPARE(fileBytes(home.paths().dataFile()), before);
}

void TestCliSealed::encryptAndDecrypt() {
    TestHome home;
    ScriptedDialogs dialogs;
    QVERIFY(home.paths().prepare());
    // A plain file with no login, so encrypt must be told which user to record.
    DataFile(home.paths(), dialogs).openOrCreate();
    const QString data = home.paths().dataFile();
    // The entry listing before encryption is the baseline that both later listings must match
    // exactly.
    const QString plainEntries =
        runCli({QStringLiteral("entries"), QStringLiteral("--home"), home.path(), QStringLiteral("--account"),
                QStringLiteral("A Sample")})
            .out;
    const QByteArray typed = Password.toUtf8() + '\n';
    // Without a stored login and without --user, encrypt exits 2 and the file stays plain.
    QCOMPARE(runCli(onHome(home, {QStringLiteral("encrypt")}), typed).status, 2); // no login, no --user
    const Result encrypted = runCli(onHome(home, {QStringLiteral("encrypt"), QStringLiteral("--user"), QStringLiteral("Ann")}), typed);
    QCOMPARE(encrypted.status, 0);
    // The recovery key is the text after the first blank line indented by four spaces, up to the
    // line's end: "...\n\n    KEY\n..." yields KEY.
    const QString recoveryKey = encrypted.out.section(QStringLiteral("\n\n    "), 1).section(QLatin1Char('\n'), 0, 0);
    QCOMPARE(recoveryKey.size(), 39);
    QVERIFY(DataFile::isSealed(data));
    // The account name must not show up anywhere in the raw bytes once sealed.
    QVERIFY(!fileBytes(data).contains("A Sample"));
    // Opening with the recovery key instead of the password also works and shows --user stored
    // Ann.
    QCOMPARE(DataFile::openSealed(data, recoveryKey, DataFile::Secret::RecoveryKey)->scalar(
                 QStringLiteral("SELECT USR FROM APPLICATION")).toString(), QStringLiteral("Ann"));
    // Encrypting an already sealed file exits 1.
    QCOMPARE(runCli(onHome(home, {QStringLiteral("encrypt")}), typed).status, 1); // already

    QTemporaryDir outside;
    const QString copy = outside.filePath(QStringLiteral("plain.db"));
    // Decrypt writes a plain copy elsewhere while the home's own file stays sealed, which the next
    // checks confirm.
    const Result decrypted = runCli(onHome(home, {QStringLiteral("decrypt"), QStringLiteral("--output"), copy}), typed);
    QCOMPARE(decrypted.status, 0);
    QVERIFY2(decrypted.err.contains(QStringLiteral("anyone who gets it")), qPrintable(decrypted.err));
    QVERIFY(DataFile::isSealed(data));
    QProcess sqlite;
    // Needs sqlite3 on the PATH; its integrity_check prints just "ok" for a sound database.
    sqlite.start(QStringLiteral("sqlite3"), {copy, QStringLiteral("PRAGMA integrity_check")});
    QVERIFY(sqlite.waitForFinished());
    QCOMPARE(sqlite.readAllStandardOutput().trimmed(), QByteArray("ok"));
    TestHome plainHome;
    QVERIFY(plainHome.paths().prepare());
    // The decrypted copy, placed in a fresh plain home, must list the same entries as the file did
    // before sealing.
    QVERIFY(QFile::copy(copy, plainHome.paths().dataFile()));
    QCOMPARE(runCli({QStringLiteral("entries"), QStringLiteral("--home"), plainHome.path(), QStringLiteral("--account"),
                     QStringLiteral("A Sample")}).out,
             plainEntries);
    // The sealed home itself, opened with the password, must list the same entries too.
    QCOMPARE(runCli(onHome(home, {QStringLiteral("entries"), QStringLiteral("--account"), QStringLiteral("A Sample")}), typed).out,
             plainEntries);
}

namespace {

// An import of one entry, day `day` after 2040-01-01, into the sample account.
QStringList importOneEntry(const TestHome& home, int day) {
    const QString csv = home.path() + QStringLiteral("/in-%1.csv").arg(day);
    // Each call writes its own file named after the day, e.g. day 100 gives in-100.csv holding one
    // row dated 2040-04-10 (2040 is a leap year).
    writeFile(csv, "Date,Investment\n" + QDate(2040, 1, 1).addDays(day).toString(Qt::ISODate).toLatin1() + ",100\n");
    return onHome(home, {QStringLiteral("import"), QStringLiteral("--account"), QStringLiteral("A Sample"), csv});
}

} // namespace

void TestCliSealed::savesSurviveKills() {
    TestHome home;
    makeSealedHome(home);
    const QString data = home.paths().dataFile();
    // Kills fall anywhere in a run, as long as one takes here.
    QElapsedTimer timer;
    timer.start();
    // One run left whole, timed so the kill window below fits this machine; it also lands the
    // first entry.
    QCOMPARE(runCli(importOneEntry(home, 100), Password.toUtf8() + '\n').status, 0);
    const int runMicroseconds = int(timer.nsecsElapsed() / 1000);
    qint64 entries = sealedEntryCount(data);
    QRandomGenerator random(2812);
    int landed = 0;
    for (int save = 0; save < 50; ++save) {
        // Delays fall in [0, 1.2 × the timed run), so some kills come after the run has ended; the
        // fixed seed repeats the same delays each time.
        killedAfter(importOneEntry(home, save), random.bounded(runMicroseconds * 6 / 5));
        QFile::remove(home.paths().lockFile()); // a killed run leaves its lock
        const qint64 now = sealedEntryCount(data); // opens with the password, whole
        // Each killed import leaves either the old count or one more, never a file that fails to
        // open or a partial change.
        QVERIFY2(now == entries || now == entries + 1, qPrintable(QStringLiteral("save %1: %2 after %3").arg(save).arg(now).arg(entries)));
        // Only reported, not asserted: how many killed runs had finished their save.
        landed += int(now - entries);
        entries = now;
    }
    qInfo() << landed << "of 50 killed saves landed";
}

void TestCliSealed::savesSurviveFaults_data() {
    QTest::addColumn<QString>("fault");
    // The runs below preload FAULTS_PATH, and the value of the chosen variable is set to the loop
    // counter.
    QTest::newRow("a write fails") << "TAMARIND_FAIL_WRITE";
    QTest::newRow("a sync fails") << "TAMARIND_FAIL_SYNC";
    QTest::newRow("a folder's sync fails") << "TAMARIND_FAIL_FOLDER_SYNC";
}

void TestCliSealed::savesSurviveFaults() {
    QFETCH(QString, fault);
    TestHome home;
    makeSealedHome(home);
    const QString data = home.paths().dataFile();
    qint64 entries = sealedEntryCount(data);
    bool reachedTheEnd = false;
    // Raises the counter until a run's error output no longer contains "fault injected"; at most
    // 99 runs.
    for (int at = 1; at < 100 && !reachedTheEnd; ++at) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAULTS_PATH));
        environment.insert(fault, QString::number(at));
        const Result result = runCli(importOneEntry(home, at), Password.toUtf8() + '\n', environment);
        reachedTheEnd = !result.err.contains(QStringLiteral("fault injected"));
        const qint64 now = sealedEntryCount(data);
        // A folder that could not be synced after the rename holds the new file, not surely on the disk:
        // told as a failure all the same. Success is never told for a change the file lacks.
        if (result.status == 0 || fault != QLatin1String("TAMARIND_FAIL_FOLDER_SYNC"))
            QCOMPARE(now, result.status == 0 ? entries + 1 : entries);
        // Every failed run must say in words that something could not be done.
        if (result.status != 0)
            QVERIFY2(result.err.contains(QStringLiteral("could not be")), qPrintable(result.err));
        // After each run, failed or not, the database folder holds only the data file, with no
        // stray files left beside it.
        QCOMPARE(QDir(home.paths().databaseDir()).entryList(QDir::Files), QStringList{QFileInfo(data).fileName()});
        entries = now;
    }
    // Fails the row if even run 99 still hit an injected failure.
    QVERIFY(reachedTheEnd);
}

namespace {

// A plain home with a login-less sample: the companion encrypts it.
void makePlainHome(const TestHome& home) {
    ScriptedDialogs dialogs;
    QVERIFY(home.paths().prepare());
    DataFile(home.paths(), dialogs).openOrCreate();
}

// Same parse as in encryptAndDecrypt: the indented line after the first blank line.
QString recoveryKeyIn(const QString& told) {
    return told.section(QStringLiteral("\n\n    "), 1).section(QLatin1Char('\n'), 0, 0);
}

} // namespace

void TestCliSealed::onePasswordRule_data() {
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    // Counted in characters wherever it comes from: € is three bytes.
    const QString longest(1024, QChar(0x20ac));
    QTest::newRow("1,024 through standard input") << false << longest << 0;
    QTest::newRow("1,024 through a file") << true << longest << 0;
    QTest::newRow("1,025 through standard input") << false << longest + QLatin1Char('x') << 1;
    QTest::newRow("1,025 through a file") << true << longest + QLatin1Char('x') << 1;
}

void TestCliSealed::onePasswordRule() {
    QFETCH(bool, fromFile);
    QFETCH(QString, password);
    QFETCH(int, status);
    TestHome home;
    makePlainHome(home);
    const QString data = home.paths().dataFile();
    const QByteArray before = fileBytes(data);
    QTemporaryDir secrets;
    const QString passwordFile = secrets.filePath(QStringLiteral("password"));
    // The file is written for every row, since the cross-check below reads it when the password
    // went in through standard input.
    writeFile(passwordFile, password.toUtf8() + "\n");
    const QStringList given = fromFile ? QStringList{QStringLiteral("--password-file"), passwordFile}
                                       : QStringList{QStringLiteral("--password-stdin")};
    // Standard input is left empty when the file carries the password.
    const QByteArray input = fromFile ? QByteArray() : password.toUtf8() + '\n';
    const Result encrypted = runCli(QStringList{QStringLiteral("encrypt"), QStringLiteral("--home"), home.path(),
                                                QStringLiteral("--user"), QStringLiteral("Ann")} + given,
                                    input);
    QCOMPARE(encrypted.status, status);
    // A refused password must leave the plain file untouched.
    if (status != 0) {
        QVERIFY2(encrypted.err.contains(QStringLiteral("longer than 1,024 characters")), qPrintable(encrypted.err));
        QCOMPARE(fileBytes(data), before);
        return;
    }
    // What one path set, the other opens.
    const QStringList other = fromFile ? QStringList{QStringLiteral("--password-stdin")}
                                       : QStringList{QStringLiteral("--password-file"), passwordFile};
    // Standard input gets the password only when the check switches to it.
    const Result listed = runCli(QStringList{QStringLiteral("accounts"), QStringLiteral("--home"), home.path()} + other,
                                 fromFile ? password.toUtf8() + '\n' : QByteArray());
    QCOMPARE(listed.status, 0);
    QVERIFY(listed.out.contains(QStringLiteral("A Sample")));
}

void TestCliSealed::endlessInputIsRefused() {
    TestHome home;
    makeSealedHome(home);
    QProcess cli;
    // /dev/zero never ends and holds no newline, so the companion must stop at the length limit,
    // not read on forever; 20 seconds bounds the wait.
    cli.setStandardInputFile(QStringLiteral("/dev/zero"));
    cli.start(QStringLiteral(CLI_PATH), onHome(home, {QStringLiteral("accounts")}));
    QVERIFY(cli.waitForFinished(20000));
    QCOMPARE(cli.exitCode(), 1);
    QVERIFY(cli.readAllStandardError().contains("longer than 1,024 characters"));
}

void TestCliSealed::plainFileWhereAnEncryptedOneWas() {
    TestHome home;
    makePlainHome(home);
    const QString data = home.paths().dataFile();
    // The plain bytes from before encryption, written back later over the sealed file.
    const QByteArray plain = fileBytes(data);
    const QByteArray typed = Password.toUtf8() + '\n';
    QCOMPARE(runCli(onHome(home, {QStringLiteral("encrypt"), QStringLiteral("--user"), QStringLiteral("Ann")}), typed).status, 0);
    // Anyone who can write the folder puts a plain file in its place, and takes away the mark there.
    writeFile(data, plain);
    QFile::remove(home.paths().databaseDir() + QStringLiteral("/.encrypted"));
    // Each of three commands, reading or writing, must refuse with status 1 even with the mark
    // gone, print nothing on standard output and leave the plain file as it is.
    for (const QStringList& command : {QStringList{QStringLiteral("accounts")},
                                       QStringList{QStringLiteral("recalc")},
                                       QStringList{QStringLiteral("entries"), QStringLiteral("--account"), QStringLiteral("A Sample")}}) {
        const Result refused = runCli(onHome(home, command), typed);
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("was encrypted, but the file there now is not")), qPrintable(refused.err));
        QVERIFY(refused.out.isEmpty());
        QCOMPARE(fileBytes(data), plain);
    }
    // Encrypting it again is the way back (this copy is from before the login, so it needs one).
    QCOMPARE(runCli(onHome(home, {QStringLiteral("encrypt"), QStringLiteral("--user"), QStringLiteral("Ann")}), typed).status, 0);
    QVERIFY(DataFile::isSealed(data));
    // After encrypting again, ordinary commands work once more.
    QCOMPARE(runCli(onHome(home, {QStringLiteral("accounts")}), typed).status, 0);
}

void TestCliSealed::newRecoveryKey() {
    TestHome home;
    makePlainHome(home);
    const QString data = home.paths().dataFile();
    const QByteArray typed = Password.toUtf8() + '\n';
    const QString first = recoveryKeyIn(
        runCli(onHome(home, {QStringLiteral("encrypt"), QStringLiteral("--user"), QStringLiteral("Ann")}), typed).out);
    // Needs only the password; the new key printed replaces the one encrypt gave.
    const Result made = runCli(onHome(home, {QStringLiteral("new-recovery-key")}), typed);
    QCOMPARE(made.status, 0);
    const QString second = recoveryKeyIn(made.out);
    QCOMPARE(second.size(), 39);
    QVERIFY(second != first);
    // The first key no longer opens the file once a second is made.
    QVERIFY_THROWS_EXCEPTION(DbError, DataFile::openSealed(data, first, DataFile::Secret::RecoveryKey));
    QVERIFY(DataFile::openSealed(data, second, DataFile::Secret::RecoveryKey));
    // A wrong password exits 1 and leaves the second key working, so the failed attempt changed
    // nothing.
    QCOMPARE(runCli(onHome(home, {QStringLiteral("new-recovery-key")}), "wrong\n").status, 1);
    QVERIFY(DataFile::openSealed(data, second, DataFile::Secret::RecoveryKey));
}

void TestCliSealed::bothProgramsKeepSecretsOutOfCoreDumps() {
    TestHome home;
    makePlainHome(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets the windowed program start with no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Each waits: the companion for the password, the window for its tip of the day.
    const QList<QStringList> programs{
        {QStringLiteral(CLI_PATH), QStringLiteral("encrypt"), QStringLiteral("--home"), home.path(),
         QStringLiteral("--user"), QStringLiteral("Ann"), QStringLiteral("--password-stdin")},
        {QStringLiteral(APP_PATH), QStringLiteral("--home"), home.path()}};
    for (const QStringList& program : programs) {
        QProcess running;
        running.setProcessEnvironment(environment);
        running.start(program.first(), program.mid(1));
        QVERIFY(running.waitForStarted());
        // Reads the running child's limits from /proc, which ties this test to Linux.
        const QString limits = QStringLiteral("/proc/%1/limits").arg(running.processId());
        QByteArray coreLine;
        // Polls every 50 ms, up to 100 times, until the line's hard column reads 0; the padding
        // matches the fixed-width layout of /proc limits.
        for (int tries = 0; tries < 100 && !coreLine.endsWith("0                    bytes     "); ++tries) {
            QThread::msleep(50);
            const QList<QByteArray> lines = fileBytes(limits).split('\n');
            for (const QByteArray& line : lines)
                if (line.startsWith("Max core file size"))
                    coreLine = line;
        }
        // Killed before the check, so a failing check leaves no program running.
        running.kill();
        running.waitForFinished();
        // Collapsing the padding, soft and hard limits must both be 0.
        QVERIFY2(coreLine.simplified() == "Max core file size 0 0 bytes", coreLine.constData());
    }
}

void TestCliSealed::writersThroughALinkTakeTurns() {
    // Two homes whose database folders are one, through a link: each its own
    // program lock, one data file. Every change lands, or its writer says it did not.
    TestHome home;
    // The real cost: each writer reads the file, then spends half a second on the key, so both hold it at once.
    makeSealedHome(home, SealedFile::Cost::tuned());
    TestHome linked;
    // The second home's database folder becomes a link to the first's, so two different lock files
    // guard one data file.
    QVERIFY(QFile::link(home.paths().databaseDir(), linked.paths().databaseDir()));
    const QString data = home.paths().dataFile();
    QTemporaryDir inputs;
    QByteArray entries = "Date,Investment\n";
    // 1,500 rows per file make each write long enough for the two runs to overlap.
    for (int day = 0; day < 1500; ++day)
        entries += QDate(2040, 1, 1).addDays(day).toString(Qt::ISODate).toLatin1() + ",100\n";
    writeFile(inputs.filePath(QStringLiteral("entries.csv")), entries);
    QByteArray levels = "Date,Level\n";
    for (int day = 0; day < 1500; ++day)
        levels += QDate(2040, 1, 1).addDays(day).toString(Qt::ISODate).toLatin1() + ",100\n";
    writeFile(inputs.filePath(QStringLiteral("levels.csv")), levels);
    for (int round = 0; round < 3; ++round) {
        // Fresh names each round, so the counts below see only this round's writers.
        const QString account = QStringLiteral("Big %1").arg(round);
        const QString index = QStringLiteral("Index %1").arg(round);
        QProcess import;
        import.start(QStringLiteral(CLI_PATH),
                     onHome(home, {QStringLiteral("import"), QStringLiteral("--account"), account,
                                   QStringLiteral("--create"), inputs.filePath(QStringLiteral("entries.csv"))}));
        QProcess indexImport;
        indexImport.start(QStringLiteral(CLI_PATH),
                          onHome(linked, {QStringLiteral("import-index"), QStringLiteral("--name"), index,
                                          inputs.filePath(QStringLiteral("levels.csv"))}));
        // Both processes are started before either gets its password, so they begin at about the
        // same time.
        for (QProcess* writer : {&import, &indexImport}) {
            QVERIFY(writer->waitForStarted());
            writer->write(Password.toUtf8() + '\n');
            QVERIFY(writer->waitForBytesWritten());
            writer->closeWriteChannel();
        }
        // Each writer gets up to two minutes, since every open pays the tuned key cost.
        QVERIFY(import.waitForFinished(120000) && indexImport.waitForFinished(120000));
        std::unique_ptr<Database> db = DataFile::openSealed(data, Password, DataFile::Secret::Password);
        const int importedEntries =
            db->scalar(QStringLiteral("SELECT count(*) FROM RATE JOIN ACCOUNT USING (ACCT_KY) WHERE ACCT_NM = ?"),
                       {account})
                .toInt();
        const int importedLevels =
            db->scalar(QStringLiteral("SELECT count(*) FROM BENCHMARK_LEVEL WHERE NAME = ?"), {index}).toInt();
        // All or nothing per writer: 1,500 rows when it exited 0, none otherwise.
        QCOMPARE(importedEntries, import.exitCode() == 0 ? 1500 : 0);
        QCOMPARE(importedLevels, indexImport.exitCode() == 0 ? 1500 : 0);
        // Taking turns may turn one writer away, but never both.
        QVERIFY2(import.exitCode() == 0 || indexImport.exitCode() == 0, "neither writer saved");
    }
}

void TestCliSealed::encryptKilledAtRandom() {
    TestHome home;
    makePlainHome(home);
    const QString data = home.paths().dataFile();
    // These plain bytes are written back before every run, so each kill starts from the login-less
    // plain file.
    const QByteArray plain = fileBytes(data);
    const QStringList encrypt = onHome(home, {QStringLiteral("encrypt"), QStringLiteral("--user"), QStringLiteral("Ann")});
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(runCli(encrypt, Password.toUtf8() + '\n').status, 0);
    // Times one whole encryption, which sets the kill window as in savesSurviveKills.
    const int runMicroseconds = int(timer.nsecsElapsed() / 1000);
    QRandomGenerator random(1412);
    int sealed = 0;
    for (int run = 0; run < 50; ++run) {
        writeFile(data, plain);
        killedAfter(encrypt, random.bounded(runMicroseconds * 6 / 5));
        QFile::remove(home.paths().lockFile());
        // The old plain file without a login, or the sealed one with it: never a plain file asking for a login.
        if (DataFile::isSealed(data)) {
            ++sealed;
            QCOMPARE(LoginSecurity::read(*DataFile::openSealed(data, Password, DataFile::Secret::Password)).user,
                     QStringLiteral("Ann"));
        } else {
            // A plain file must still be the login-less original: its stored user is empty.
            QCOMPARE(LoginSecurity::read(*DataFile::openToRead(data)).user, QString());
        }
    }
    // Only reported: how many killed runs had already sealed the file.
    qInfo() << sealed << "of 50 killed encryptions had sealed the file";
}

void TestCliSealed::outputsThatAreNoFiles() {
    TestHome home;
    makeSealedHome(home);
    QTemporaryDir outside;
    const QString pipe = outside.filePath(QStringLiteral("pipe"));
    // Had a command opened this pipe for writing with no reader, the open would block, so a
    // refusal must come without waiting on it.
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    // Three targets, /dev/null, a pipe and a folder, by three commands: nine runs, each to exit 1
    // saying the target is not a file.
    for (const QString& target : {QStringLiteral("/dev/null"), pipe, outside.path()})
        for (const QStringList& command :
             {QStringList{QStringLiteral("backup")}, QStringList{QStringLiteral("decrypt")},
              QStringList{QStringLiteral("export"), QStringLiteral("--account"), QStringLiteral("A Sample")}}) {
            const Result refused =
                runCli(onHome(home, command + QStringList{QStringLiteral("--output"), target}), Password.toUtf8() + '\n');
            QCOMPARE(refused.status, 1);
            QVERIFY2(refused.err.contains(QStringLiteral("not a file")), qPrintable(refused.err));
        }
    // /dev/null must still exist and still not be a regular file, so no command replaced it.
    QVERIFY(QFileInfo(QStringLiteral("/dev/null")).exists() && !QFileInfo(QStringLiteral("/dev/null")).isFile());
    struct stat found {};
    // The pipe must still be a FIFO afterwards, not turned into a file.
    QVERIFY(::stat(QFile::encodeName(pipe).constData(), &found) == 0 && S_ISFIFO(found.st_mode));
}

// Runs the slots under a QCoreApplication; the windowed program is only ever started as a separate
// process.
QTEST_GUILESS_MAIN(TestCliSealed)
#include "tst_cli_sealed.moc"
