/*
 * Runs the command-line companion as a separate process against test homes, and checks its exit
 * status, its standard output and error, and what it leaves on disk. Homes are prepared in process
 * through DataFile and the Database API, then closed, so the child opens the file alone. SmallDisk
 * mounts a tmpfs of a set size over a folder to fill a disk or make it read-only, which needs
 * root. Other tests kill the child with SIGKILL at random points or preload a fault library.
 * expectCompactedOrUntouched is the rule every compaction run must meet.
 */
#include "CliRun.h"
#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/exchange/ImportProfiles.h"
#include "core/program/SingleInstance.h"
#include "core/storage/DataFile.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <csignal>

namespace {

// A new home with the sample account, as the program's first start makes it.
void makeSampleHome(const TestHome& home) {
    // DataFile reports through the dialogs. The database it returns is dropped at the end of the
    // statement, which closes the file before the companion runs.
    ScriptedDialogs dialogs;
    QVERIFY(home.paths().prepare());
    DataFile(home.paths(), dialogs).openOrCreate();
}

// A home whose data file holds a few hundred KB: the sample account with
// years of daily entries, and pages freed by deleted ones.
qint64 entryCount(const QString& dataFile) {
    // Opens the file and counts its RATE rows, used to show that a copy or a compacted file kept
    // every entry.
    std::unique_ptr<Database> db = DataFile::open(dataFile);
    return db->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toLongLong();
}

// A compaction either did all it says, or nothing: the data file as it was
// and no file of the compaction beside it.
void expectCompactedOrUntouched(const Result& result, const QString& dataFile, const QByteArray& before,
                                qint64 entries) {
    const QFileInfo data(dataFile);
    // QDir::Files without QDir::Hidden lists the visible regular files sorted by name, so a
    // leftover with a visible name, such as a journal or a _compact file, shows up as an extra
    // entry.
    const QStringList files = data.dir().entryList(QDir::Files, QDir::Name);
    // Success means exactly the data file and its _old copy, an intact file with the same entry
    // count, and _old holding the bytes from before.
    if (result.status == 0) {
        QVERIFY2(result.out.contains(QStringLiteral("has been compacted")), qPrintable(result.out));
        QCOMPARE(files, QStringList({data.fileName(), data.fileName() + QStringLiteral("_old")}));
        std::unique_ptr<Database> db = DataFile::open(dataFile);
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toLongLong(), entries);
        QCOMPARE(fileBytes(dataFile + QStringLiteral("_old")), before);
    } else {
        // Any failure must be status 1 with a reason on standard error, and must leave the folder
        // holding the data file alone, byte for byte.
        QCOMPARE(result.status, 1);
        QVERIFY(!result.err.isEmpty()); // the cause, in words
        QCOMPARE(files, QStringList({data.fileName()}));
        QVERIFY(fileBytes(dataFile) == before);
    }
}

// A file system of the given size at the folder while this lives.
class SmallDisk {
public:
    // Runs mount to put a tmpfs of the given byte size over the folder. This needs root, and
    // mounted() tells whether it worked. Anything already in the folder is hidden while the mount
    // lasts, so files must be written after it.
    SmallDisk(const QString& folder, qint64 bytes) : m_folder(folder) {
        m_mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                                QStringLiteral("-o"),
                                                                QStringLiteral("size=%1").arg(bytes),
                                                                QStringLiteral("tmpfs"), folder}) == 0;
    }
    // Unmounts only a mount this object made.
    ~SmallDisk() {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_folder});
    }
    bool mounted() const { return m_mounted; }
    // Remounts the same tmpfs read-only, and the files already written stay readable.
    bool makeReadOnly() {
        return QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_folder}) == 0;
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { keepSettingsApart(); }
    void rate_data();
    void rate();
    void rateReadsAFile();
    void returnsOfAnAccount();
    void exitStatusOfEveryCommand_data();
    void exitStatusOfEveryCommand();
    void recalc();
    void recalcRefuses();
    void entryCommands();
    void importCases();
    void checkReportsWhatItFinds_data();
    void checkReportsWhatItFinds();
    void aSaveCutShortIsRolledBackForReaders();
    void checkReadsDamagedAndReadOnlyFiles();
    void checkOfAnOlderFile();
    void outputThatCannotBeWrittenFails();
    void exportOnAFullDiskKeepsTheOldFile();
    void errorLogIsPrivate();
    void recalcKilledAnywhereLosesNothing();
    void outputNeverLandsOnTheData_data();
    void outputNeverLandsOnTheData();
    void backupAndCompaction();
    void compactionOnAFullDisk();
    void compactionUnderFaults_data();
    void compactionUnderFaults();
    void importTrimsTheNewName();
    void committedWorkIsNotReportedAsFailed();
    void killedRunsLeaveNoScratchFiles();
};

void TestCli::rate_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output"); // standard output, or a piece of the error
    // One flow of a year: 1,000 paid in on the first day, with the last line taken as the end
    // balance of 1,100.
    const QByteArray year("2020-01-01,1000\n2020-12-31,1100\n");
    QTest::newRow("last line is the end") << QStringList{"rate"} << year << 0 << "10.01\n";
    // --raw prints the rate with five decimals and whether it is valid. "-" reads standard input,
    // as no file argument does.
    QTest::newRow("raw") << QStringList{"rate", "--raw", "-"} << year << 0 << "10.00718 valid\n";
    // --end and --balance give the end in place of the last line, and the empty line after the
    // single flow is skipped.
    QTest::newRow("end and balance given")
        << QStringList{"rate", "--end", "2020-12-31", "--balance", "1100"} << QByteArray("2020-01-01,1000\n\n")
        << 0 << "10.01\n";
    // A zero end balance gives no rate, which is printed as --.
    QTest::newRow("zero balance") << QStringList{"rate"} << QByteArray("2020-01-01,1000\n2020-12-31,0\n") << 0 << "--\n";
    // The flows change sign several times, so more than one rate can fit them, and 67.36 is the
    // one nearest 0.
    QTest::newRow("the exact root nearest 0") << QStringList{"rate"}
        << QByteArray("2009-01-01,1000\n2010-01-01,-100\n2012-01-01,-5000\n2013-01-01,-1000\n") << 0 << "67.36\n";
    QTest::newRow("no rate, raw") << QStringList{"rate", "--raw"} << QByteArray("2020-01-01,1000\n2020-12-31,0\n")
                                  << 0 << "0 invalid\n";
    QTest::newRow("malformed line") << QStringList{"rate"} << QByteArray("2020-01-01,1000\n\n2020-02-30,5\n") << 1 << "line 3";
    // Amounts with more than four decimals are refused. Stored amounts carry four, as 10000000
    // stands for 1,000 in the rows further down.
    QTest::newRow("five decimals") << QStringList{"rate"} << QByteArray("2020-01-01,1000.00001\n") << 1 << "line 1";
    // --end without --balance is a mistake in the command, status 2.
    QTest::newRow("end without balance") << QStringList{"rate", "--end", "2021-01-01"} << year << 2 << "go together";
    QTest::newRow("amount after the end")
        << QStringList{"rate", "--end", "2019-01-01", "--balance", "5"} << year << 1 << "after the end date";
    QTest::newRow("nothing to solve") << QStringList{"rate"} << QByteArray("2020-01-01,1000\n") << 1 << "at least one amount";
    QTest::newRow("unknown command") << QStringList{"grow"} << QByteArray() << 2 << "Usage";
    // Exit status as the help tells it: 1 for refused input, 2 for a mistake in the command.
    QTest::newRow("unknown option") << QStringList{"rate", "--grow"} << year << 2 << "Unknown option 'grow'";
    QTest::newRow("unknown option elsewhere") << QStringList{"accounts", "--grow"} << QByteArray() << 2 << "Unknown option 'grow'";
    QTest::newRow("option without its value") << QStringList{"export", "--account"} << QByteArray() << 2 << "Missing value";
    QTest::newRow("slashes") << QStringList{"rate"} << QByteArray("2020/01/01,1000\n2020-12-31,1100\n") << 1 << "line 1";
    QTest::newRow("a time") << QStringList{"rate"} << QByteArray("2020-01-01T23:59,1000\n2020-12-31,1100\n") << 1 << "line 1";
    QTest::newRow("words after the date") << QStringList{"rate"}
                                          << QByteArray("2020-01-01 DROP TABLE RATE,1000\n2020-12-31,1100\n") << 1 << "line 1";
    // A 100,000-byte line is quoted in the error cut to 80 characters, followed by an ellipsis and
    // the closing quote.
    QTest::newRow("a long line, cut") << QStringList{"rate"} << QByteArray(100000, 'x') << 1 << QString(80, QLatin1Char('x')) + "…\"";
}

void TestCli::rate() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, output);
    // Each row runs the companion with its arguments and feeds its input on standard input.
    const Result r = runCli(arguments, input);
    QCOMPARE(r.status, status);
    // On success the output is compared whole. On failure only the expected piece must appear in
    // standard error.
    if (status == 0)
        QCOMPARE(r.out, output);
    else
        QVERIFY2(r.err.contains(output), qPrintable(r.err));
}

// Figures computed by hand, as in the returns test: deposits, a withdrawal, two years.
void TestCli::returnsOfAnAccount() {
    TestHome home;
    {
        ScriptedDialogs dialogs;
        QVERIFY(home.paths().prepare());
        std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
        db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('Worked', 'worked')"));
        // Account key 2 follows the sample's key 1, and amounts are in ten-thousandths, so
        // 10000000 is 1,000.00. The flows: 1,000 in, a balance of 1,050 at mid-year, 500 in, 1,600
        // at the end of the year, 200 out, and 1,500 at the end.
        db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE) VALUES "
                                "(2, '2021-01-01', 10000000, NULL), (2, '2021-07-01', NULL, 10500000), "
                                "(2, '2021-09-01', 5000000, NULL), (2, '2021-12-31', NULL, 16000000), "
                                "(2, '2022-03-01', -2000000, NULL), (2, '2022-12-31', NULL, 15000000)"));
        // Account key 3 gets one deposit and no balance.
        db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('Fresh', 'fresh')"));
        db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL) VALUES (3, '2026-01-02', 5000000)"));
    }
    const QStringList returns{QStringLiteral("returns"), QStringLiteral("--home"), home.path(),
                              QStringLiteral("--account"), QStringLiteral("Worked")};
    const Result json = runCli(returns + QStringList{QStringLiteral("--json")});
    QCOMPARE(json.status, 0);
    const QJsonObject r = QJsonDocument::fromJson(json.out.toUtf8()).object();
    // The figures are compared to within 1e-7.
    const auto near = [](const QJsonValue& value, double expected) { return std::abs(value.toDouble() - expected) < 1e-7; };
    QVERIFY(near(r[QStringLiteral("money_weighted")][QStringLiteral("annualised")], 7.750090514848029));
    QVERIFY(near(r[QStringLiteral("time_weighted")][QStringLiteral("cumulative")], 16.396953221247768));
    QVERIFY(near(r[QStringLiteral("time_weighted")][QStringLiteral("annualised")], 7.904274081896889));
    const QJsonArray years = r[QStringLiteral("years")].toArray();
    QCOMPARE(years.size(), 2);
    QCOMPARE(years[0][QStringLiteral("year")].toInt(), 2021);
    QCOMPARE(years[0][QStringLiteral("from")].toString(), QStringLiteral("2021-01-01"));
    QVERIFY(near(years[1][QStringLiteral("time_weighted")], 6.974426073804962));
    // Benchmark figures come as strings with four decimals.
    QCOMPARE(r[QStringLiteral("benchmark")][QStringLiteral("balance")].toString(), QStringLiteral("1427.4993"));
    QCOMPARE(r[QStringLiteral("benchmark")][QStringLiteral("difference")].toString(), QStringLiteral("72.5007"));

    // At a 0 % benchmark the money only adds up: 1,000 + 500 − 200 = 1,300, against 1,500 held, so
    // +200.00.
    const Result text = runCli(returns + QStringList{QStringLiteral("--benchmark-rate"), QStringLiteral("0")});
    // Text output gives dates as month/day/year, and its first line holds the money-weighted
    // figures in all and a year.
    QCOMPARE(text.out.split(QLatin1Char('\n')).first(),
             QStringLiteral("Money-weighted: 16.07 % in all, 7.75 % a year (1/1/2021 to 12/31/2022)"));
    QVERIFY2(text.out.contains(QStringLiteral("You: 1,500.00 \u00b7 at 0 %: 1,300.00 \u00b7 +200.00")), qPrintable(text.out));

    // A figure that cannot be computed is null, with the reason.
    const Result fresh = runCli({QStringLiteral("returns"), QStringLiteral("--home"), home.path(),
                                 QStringLiteral("--account"), QStringLiteral("Fresh"), QStringLiteral("--json")});
    // The run still succeeds; only the figure that cannot be computed is null.
    QCOMPARE(fresh.status, 0);
    const QJsonObject none = QJsonDocument::fromJson(fresh.out.toUtf8()).object()[QStringLiteral("time_weighted")].toObject();
    QVERIFY(none[QStringLiteral("cumulative")].isNull());
    QCOMPARE(none[QStringLiteral("reason")].toString(), QStringLiteral("cannot compute: the account has no balance yet"));

    // An index kept in the file, compared with by name: 1,000 then 500 units' worth at 100,
    // 200 taken out at 125, all valued at 130 at the end.
    const QString index = home.path() + QStringLiteral("/world.csv");
    // Level 100 at the end of 2020, 125 at the end of 2021, and 130 on 2022-12-30.
    writeFile(index, "Date,Level\n2020-12-31,100\n2021-12-31,125\n2022-12-30,130\n");
    const Result kept = runCli({QStringLiteral("import-index"), QStringLiteral("--home"), home.path(),
                                QStringLiteral("--name"), QStringLiteral("World"), index});
    QCOMPARE(kept.status, 0);
    QCOMPARE(kept.out, QStringLiteral("3 levels of World kept.\n"));
    QCOMPARE(runCli({QStringLiteral("indexes"), QStringLiteral("--home"), home.path()}).out,
             QStringLiteral("World\t12/31/2020\t12/30/2022\t3\n"));
    // 1,500 at level 100 buys 15 units, and 200 at 125 takes 1.6 of them out. The remaining 13.4
    // units at 130 are worth 1,742.00, and 1,500 held less that is -242.00.
    const Result world = runCli(returns + QStringList{QStringLiteral("--benchmark"), QStringLiteral("World")});
    QVERIFY2(world.out.contains(QStringLiteral("You: 1,500.00 \u00b7 in World: 1,742.00 \u00b7 -242.00")), qPrintable(world.out));
    // An index name that is not kept fails with status 1.
    const Result unknown = runCli(returns + QStringList{QStringLiteral("--benchmark"), QStringLiteral("Moon")});
    QCOMPARE(unknown.status, 1);
    QVERIFY(unknown.err.contains(QStringLiteral("no index is kept under the name \"Moon\"")));
    // A file with a line that is no level keeps nothing.
    writeFile(index, "2020-12-31,100\n2021-12-31,n/a\n");
    const Result refused = runCli({QStringLiteral("import-index"), QStringLiteral("--home"), home.path(),
                                   QStringLiteral("--name"), QStringLiteral("World"), index});
    QCOMPARE(refused.status, 1);
    QVERIFY(refused.err.contains(QStringLiteral("line 2: \"n/a\" is not a level above 0.")));
    // The refused import left the three levels kept before in place.
    QCOMPARE(runCli({QStringLiteral("indexes"), QStringLiteral("--home"), home.path()}).out,
             QStringLiteral("World\t12/31/2020\t12/30/2022\t3\n"));
}

// As the help tells it: 0 done, 1 a finding or refused input, 2 a mistake in
// the command. "HOME" stands for a home with the sample account.
void TestCli::exitStatusOfEveryCommand_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Each command with what it needs besides the home.
    const QList<QStringList> commands = {{"recalc"}, {"check"}, {"accounts"}, {"entries", "--account", "A Sample"},
                                         {"returns", "--account", "A Sample"}, {"indexes"},
                                         {"import-index", "--name", "World", "FILE"},
                                         {"import", "--account", "A Sample", "FILE"},
                                         {"export", "--account", "A Sample"}, {"backup", "--output", "OUT"}, {"compact"}};
    // Three rows for each command. An unknown option and a missing --home are mistakes in the
    // command (2), and a home with no data file is refused input (1).
    for (const QStringList& command : commands) {
        const QByteArray name = command.first().toUtf8();
        QTest::addRow("%s: unknown option", name.constData()) << QStringList{command.first(), "--grow"} << 2;
        QTest::addRow("%s: no home", name.constData()) << command << 2;
        QTest::addRow("%s: a home without data", name.constData()) << command + QStringList{"--home", "EMPTY"} << 1;
    }
    // EMPTY/none.csv never exists.
    QTest::newRow("rate: no flows") << QStringList{"rate", "EMPTY/none.csv"} << 1;
    QTest::newRow("recalc") << QStringList{"recalc", "--home", "HOME"} << 0;
    QTest::newRow("check") << QStringList{"check", "--home", "HOME"} << 0;
    QTest::newRow("accounts") << QStringList{"accounts", "--home", "HOME"} << 0;
    QTest::newRow("entries") << QStringList{"entries", "--home", "HOME", "--account", "A Sample"} << 0;
    // An unknown account is refused input, while leaving out --account is a mistake in the
    // command.
    QTest::newRow("entries: no such account") << QStringList{"entries", "--home", "HOME", "--account", "Nobody"} << 1;
    QTest::newRow("entries: no account named") << QStringList{"entries", "--home", "HOME"} << 2;
    QTest::newRow("returns") << QStringList{"returns", "--home", "HOME", "--account", "A Sample", "--json"} << 0;
    QTest::newRow("returns: a rate that is no number")
        << QStringList{"returns", "--home", "HOME", "--account", "A Sample", "--benchmark-rate", "five"} << 1;
    // --benchmark-rate and --benchmark exclude each other.
    QTest::newRow("returns: both benchmarks")
        << QStringList{"returns", "--home", "HOME", "--account", "A Sample", "--benchmark-rate", "4", "--benchmark", "W"}
        << 2;
    QTest::newRow("import-index: no name") << QStringList{"import-index", "--home", "HOME", "FILE"} << 2;
    QTest::newRow("import-index: no file") << QStringList{"import-index", "--home", "HOME", "--name", "W", "EMPTY/none.csv"} << 1;
    QTest::newRow("indexes") << QStringList{"indexes", "--home", "HOME"} << 0;
    QTest::newRow("import: no file") << QStringList{"import", "--home", "HOME", "--account", "A Sample", "EMPTY/none.csv"} << 1;
    QTest::newRow("import: dry run") << QStringList{"import", "--home", "HOME", "--account", "A Sample", "--dry-run", "FILE"} << 0;
    QTest::newRow("export") << QStringList{"export", "--home", "HOME", "--account", "A Sample", "--output", "OUT"} << 0;
    QTest::newRow("export: no such account") << QStringList{"export", "--home", "HOME", "--account", "Nobody"} << 1;
    QTest::newRow("backup") << QStringList{"backup", "--home", "HOME", "--output", "OUT"} << 0;
    QTest::newRow("backup: no output") << QStringList{"backup", "--home", "HOME"} << 2;
    // A backup path inside the home's database folder is refused.
    QTest::newRow("backup: into the data folder")
        << QStringList{"backup", "--home", "HOME", "--output", "HOME/database/copy.mdb"} << 1;
    QTest::newRow("compact") << QStringList{"compact", "--home", "HOME"} << 0;
}

void TestCli::exitStatusOfEveryCommand() {
    QFETCH(QStringList, arguments);
    TestHome home;
    makeSampleHome(home);
    QTemporaryDir empty;
    // The one file that the FILE rows read: a single deposit in 2030.
    writeFile(empty.path() + QStringLiteral("/entries.csv"), "Date,Investment\n2030-01-01,100\n");
    // Placeholders become real paths, replaced in this order on each argument: HOME is the sample
    // home, EMPTY a folder holding only entries.csv, OUT a file to be made in that folder, and
    // FILE that entries.csv.
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("HOME"), home.path())
            .replace(QStringLiteral("EMPTY"), empty.path())
            .replace(QStringLiteral("OUT"), empty.path() + QStringLiteral("/out"))
            .replace(QStringLiteral("FILE"), empty.path() + QStringLiteral("/entries.csv"));
    const Result result = runCli(arguments);
    QFETCH(int, status);
    // On a mismatch the message gives both statuses and the companion's standard error.
    QVERIFY2(result.status == status, qPrintable(QStringLiteral("%1 instead of %2: %3").arg(result.status).arg(status).arg(result.err)));
}

void TestCli::rateReadsAFile() {
    TestHome home;
    const QString path = home.path() + QStringLiteral("/flows.csv");
    writeFile(path, "2020-01-01,1000\n2020-12-31,1100\n");
    // A file argument is read in place of standard input, and a missing file gives status 1.
    QCOMPARE(runCli({QStringLiteral("rate"), path}).out, QStringLiteral("10.01\n"));
    QCOMPARE(runCli({QStringLiteral("rate"), path + QStringLiteral(".none")}).status, 1);
    // --help ends with status 0 and lists --balance.
    const Result help = runCli({QStringLiteral("rate"), QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    QVERIFY(help.out.contains(QStringLiteral("--balance")));
}

void TestCli::recalc() {
    TestHome home;
    {
        ScriptedDialogs dialogs;
        QVERIFY(home.paths().prepare());
        std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
        // Two sample rates are set to a wrong value, so recalc has exactly two entries to put
        // right.
        db->exec(QStringLiteral("UPDATE RATE SET RT = '1.00' WHERE DT IN ('2019-06-28', '2020-03-31')"));
        db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('Bonds', 'bonds')"));
        // The Bonds account: 100 paid in on 2020-01-01 and a balance of 110 a year later, with no
        // rates stored.
        db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE) VALUES "
                                "(2, '2020-01-01', 1000000, 1000000), (2, '2021-01-01', NULL, 1100000)"));
    }
    const QStringList recalcSample{QStringLiteral("recalc"), QStringLiteral("--home"), home.path(),
                                   QStringLiteral("--account"), QStringLiteral("a SAMPLE")};
    // The account name matches whatever its case. The second run finds nothing left to change.
    QCOMPARE(runCli(recalcSample).out, QStringLiteral("2 entries changed\n"));
    QCOMPARE(runCli(recalcSample).out, QStringLiteral("0 entries changed\n"));
    // Without --account every account is recomputed; here that is the two Bonds entries, whose
    // rates were empty.
    const Result all = runCli({QStringLiteral("recalc"), QStringLiteral("--home"), home.path()});
    QCOMPARE(all.out, QStringLiteral("2 entries changed\n"));
    std::unique_ptr<Database> db = DataFile::open(home.paths().dataFile());
    // The first entry has no rate and shows --. The year of 366 days brings the second below 10.
    QCOMPARE(db->scalar(QStringLiteral("SELECT group_concat(RT || '/' || FLG) FROM RATE WHERE ACCT_KY = 2")).toString(),
             QStringLiteral("--/0.0,9.98/0.0")); // 366 days in 2020

    // A stored figure beyond what an amount holds is reported, not fatal.
    db->exec(QStringLiteral("UPDATE RATE SET BLNCE = -9223372036854775807 WHERE ACCT_KY = 2 AND DT = '2021-01-01'"));
    // The entry now also holds an investment, so the balance less the investment would pass the
    // 64-bit range.
    db->exec(QStringLiteral("UPDATE RATE SET PRNCPL = 1000000 WHERE ACCT_KY = 2 AND DT = '2021-01-01'"));
    // Closes this connection before the companion runs on the file.
    db.reset();
    const Result extreme = runCli({QStringLiteral("recalc"), QStringLiteral("--home"), home.path()});
    // The out-of-range figure is reported on standard error with its rates set to --, the other
    // entry is still written, and the run ends with status 0.
    QCOMPARE(extreme.status, 0);
    QCOMPARE(extreme.out, QStringLiteral("1 entry changed\n"));
    QCOMPARE(extreme.err, QStringLiteral("Bonds, 2021-01-01: the balance -922337203685477.5807 less the investment 100 "
                                         "is beyond what an amount can hold; its rates are --\n"));
}

void TestCli::recalcRefuses() {
    TestHome home;
    const QStringList arguments{QStringLiteral("recalc"), QStringLiteral("--home"), home.path()};
    // Before the sample home is made there is no data file to work on.
    QVERIFY(runCli(arguments).err.contains(QStringLiteral("no data file")));
    makeSampleHome(home);
    const Result unknown = runCli(arguments + QStringList{QStringLiteral("--account"), QStringLiteral("Nobody")});
    QCOMPARE(unknown.status, 1);
    QVERIFY(unknown.err.contains(QStringLiteral("no account named \"Nobody\"")));

    // Takes the home's lock file through SingleInstance, as the running program holds it. Both
    // recalc and import then refuse with status 1 and a mention of running.
    SingleInstance running(home.paths().lockFile());
    QVERIFY(!running.acquire());
    const Result locked = runCli(arguments);
    QCOMPARE(locked.status, 1);
    QVERIFY(locked.err.contains(QStringLiteral("running")));
    writeFile(home.path() + QStringLiteral("/new.csv"), "2030-01-01,100\n");
    const Result importWhileRunning = runCli({QStringLiteral("import"), QStringLiteral("--home"), home.path(),
                                              QStringLiteral("--account"), QStringLiteral("A Sample"),
                                              home.path() + QStringLiteral("/new.csv")});
    QCOMPARE(importWhileRunning.status, 1);
    QVERIFY(importWhileRunning.err.contains(QStringLiteral("running")));
}

void TestCli::entryCommands() {
    TestHome home;
    makeSampleHome(home);
    const QStringList onHome{QStringLiteral("--home"), home.path()};
    // --json prints an array with one object per account, and the sample home has one.
    const Result accounts = runCli(QStringList{QStringLiteral("accounts"), QStringLiteral("--json")} + onHome);
    QCOMPARE(accounts.status, 0);
    const QJsonArray listed = QJsonDocument::fromJson(accounts.out.toUtf8()).array();
    QCOMPARE(listed.size(), 1);
    // Balance and rate come as strings with two decimals.
    QCOMPARE(listed[0].toObject().value(QStringLiteral("balance")).toString(), QStringLiteral("53780.16"));
    QCOMPARE(listed[0].toObject().value(QStringLiteral("rate")).toString(), QStringLiteral("10.92"));

    const QStringList sample{QStringLiteral("--account"), QStringLiteral("a sample")};
    const Result entries = runCli(QStringList{QStringLiteral("entries"), QStringLiteral("--json")} + onHome + sample);
    QCOMPARE(QJsonDocument::fromJson(entries.out.toUtf8()).array().size(), 31);

    // Exported, then imported into a new account: the same entries and rates.
    const QString csv = home.path() + QStringLiteral("/sample.csv");
    QCOMPARE(runCli(QStringList{QStringLiteral("export"), QStringLiteral("--output"), csv} + onHome + sample).status, 0);
    const QStringList copy{QStringLiteral("--account"), QStringLiteral("Copy")};
    // Importing into an account that does not exist needs --create, and the refusal names that
    // option.
    const Result noAccount = runCli(QStringList{QStringLiteral("import"), csv} + onHome + copy);
    QCOMPARE(noAccount.status, 1);
    QVERIFY(noAccount.err.contains(QStringLiteral("--create")));
    const Result dry = runCli(QStringList{QStringLiteral("import"), QStringLiteral("--create"), QStringLiteral("--dry-run"), csv} + onHome + copy);
    // --dry-run counts what it would write and makes nothing, not even the new account.
    QCOMPARE(dry.out, QStringLiteral("Dates read as YYYY-MM-DD.\n31 new, 0 same, 0 changed, 0 unreadable: 31 entries to write.\n"));
    // One account gives two lines here, and a second account gives three, as
    // committedWorkIsNotReportedAsFailed shows, so two lines mean no account was made.
    QCOMPARE(runCli(QStringList{QStringLiteral("accounts")} + onHome).out.count(QLatin1Char('\n')), 2); // nothing made
    QCOMPARE(runCli(QStringList{QStringLiteral("import"), QStringLiteral("--create"), csv} + onHome + copy).status, 0);
    auto listing = [&](const QStringList& account) {
        return runCli(QStringList{QStringLiteral("entries")} + onHome + account).out;
    };
    // The copy lists exactly as the sample does, rates included.
    QCOMPARE(listing(copy), listing(sample));

    // Again: every entry is stored as the file has it, and nothing is written.
    QCOMPARE(runCli(QStringList{QStringLiteral("import"), csv} + onHome + copy).out,
             QStringLiteral("Dates read as YYYY-MM-DD.\n0 new, 31 same, 0 changed, 0 unreadable: 0 entries to write.\n"
                            "0 entries written\n"));

    // A line that cannot be read stops it, named on standard error.
    const QString bad = home.path() + QStringLiteral("/bad.csv");
    writeFile(bad, "Date,Investment\n2020-01-01,100\n2020-02-30,100\n");
    const Result refused = runCli(QStringList{QStringLiteral("import"), bad} + onHome + copy);
    QCOMPARE(refused.status, 1);
    // February 30 is no date, and the line number counts the header.
    QVERIFY(refused.err.contains(QStringLiteral("line 3: \"2020-02-30\" is not a date")));
    // A ";" decimal mark is a mistake in the command, status 2.
    QCOMPARE(runCli(QStringList{QStringLiteral("import"), QStringLiteral("--decimal"), QStringLiteral(";"), bad} + onHome + copy).status, 2);

    const Result journal = runCli(QStringList{QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("journal")} + onHome + sample);
    // The journal format starts with a comment line naming the account and its currency.
    QVERIFY(journal.out.startsWith(QStringLiteral("; Tamarindledger account \"A Sample\" in USD\n")));
    QCOMPARE(runCli(QStringList{QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("xml")} + onHome + sample).status, 2);
    QCOMPARE(runCli(QStringList{QStringLiteral("export")} + onHome + QStringList{QStringLiteral("--account"), QStringLiteral("Nobody")}).status, 1);
}

void TestCli::importCases() {
    TestHome home;
    makeSampleHome(home);
    // Writes the given bytes to the one statement file, overwritten on each call, and imports it
    // with --create plus the options.
    const auto import = [&home](const QByteArray& file, const QStringList& options) {
        const QString path = home.path() + QStringLiteral("/statement.csv");
        writeFile(path, file);
        return runCli(QStringList{QStringLiteral("import"), QStringLiteral("--home"), home.path(),
                                  QStringLiteral("--create"), path} + options);
    };
    // Lists an account's entries by date as DT/PRNCPL/BLNCE/CMNT, empty for NULL and joined by
    // spaces. Amounts are in ten-thousandths, so 100 reads 1000000.
    const auto stored = [&home](const QString& account) {
        std::unique_ptr<Database> db = DataFile::open(home.paths().dataFile());
        return db->scalar(QStringLiteral("SELECT group_concat(DT || '/' || coalesce(PRNCPL, '') || '/' || coalesce(BLNCE, '') "
                                         "|| '/' || coalesce(CMNT, ''), ' ') FROM (SELECT R.* FROM RATE AS R JOIN ACCOUNT "
                                         "USING (ACCT_KY) WHERE ACCT_NM = ? ORDER BY DT)"),
                          {account}).toString();
    };
    const QStringList ambiguous{QStringLiteral("--account"), QStringLiteral("Ambiguous")};
    // Both dates read either way (01/02 as 1 February or 2 January), so the import refuses until
    // --date-format decides.
    const QByteArray twoWays("Date,Amount\n01/02/2020,100\n03/04/2020,200\n");
    const Result refused = import(twoWays, ambiguous);
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("--date-format day-first or --date-format month-first")),
             qPrintable(refused.err));
    QCOMPARE(import(twoWays, ambiguous + QStringList{QStringLiteral("--date-format"), QStringLiteral("day-first")}).out,
             QStringLiteral("Dates read as D/M/YYYY.\n2 new, 0 same, 0 changed, 0 unreadable: 2 entries to write.\n"
                            "2 entries written\n"));
    // Day first: 01/02/2020 became 2020-02-01 and 03/04/2020 became 2020-04-03.
    QCOMPARE(stored(QStringLiteral("Ambiguous")), QStringLiteral("2020-02-01/1000000// 2020-04-03/2000000//"));

    const QStringList decided{QStringLiteral("--account"), QStringLiteral("Decided")};
    // 12/25 can only be month first, so the whole file is read that way and 01/02/2020 becomes
    // 2020-01-02.
    QCOMPARE(import("Date,Amount\n01/02/2020,100\n12/25/2020,200\n", decided).status, 0);
    QCOMPARE(stored(QStringLiteral("Decided")), QStringLiteral("2020-01-02/1000000// 2020-12-25/2000000//"));
    // Progress goes to standard error when asked for (or on a terminal), never to the summary.
    const Result quiet = import("Date,Amount\n2021-01-01,1\n", decided);
    QVERIFY(quiet.err.isEmpty());
    // Both files add one new entry, so standard output matches whether progress is shown or not.
    const Result told = import("Date,Amount,Balance\n2021-01-02,1,2\n", decided + QStringList{QStringLiteral("--progress")});
    for (const char* line : {"Reading the file: 100 %\n", "Reading the entries: 100 %\n", "Recomputing the rates: 100 %\n"})
        QVERIFY2(told.err.contains(QLatin1String(line)), qPrintable(told.err));
    QCOMPARE(told.out, quiet.out);

    const QStringList german{QStringLiteral("--account"), QStringLiteral("Girokonto")};
    // Semicolon columns, dots for thousands and commas for decimals: 1.000,00 is 1,000 and
    // 1.100,50 is 1,100.50, stored as 10000000 and 11005000. Buchungstext becomes the comment.
    const QByteArray statement("Buchungstag;Betrag;Saldo;Buchungstext\n15.01.2020;1.000,00;;Sparplan\n"
                               "31.12.2020;;1.100,50;Jahresabschluss\n");
    QCOMPARE(import(statement, german).status, 0);
    QCOMPARE(stored(QStringLiteral("Girokonto")),
             QStringLiteral("2020-01-15/10000000//Sparplan 2020-12-31//11005000/Jahresabschluss"));

    // An overlapping statement: one new, one the same, one changed.
    const QByteArray overlap("Buchungstag;Betrag;Saldo;Buchungstext\n31.12.2020;;1.100,50;Jahresabschluss\n"
                             "15.01.2020;1.200,00;;Sparplan\n01.02.2021;50,00;;Neu\n");
    // Against the stored entries, 31.12.2020 matches, 15.01.2020 now has 1,200 and so is changed,
    // and 01.02.2021 is new.
    const Result counted = import(overlap, german + QStringList{QStringLiteral("--dry-run")});
    QVERIFY2(counted.out.contains(QStringLiteral("1 new, 1 same, 1 changed, 0 unreadable")), qPrintable(counted.out));
    QCOMPARE(import(overlap, german).status, 1); // changed: --replace or --skip
    const QStringList listing{QStringLiteral("entries"), QStringLiteral("--home"), home.path(),
                              QStringLiteral("--account"), QStringLiteral("Girokonto")};
    // Taken after the refused import, as the listing that undo must bring back.
    const QString beforeImport = runCli(listing).out;
    QCOMPARE(import(overlap, german + QStringList{QStringLiteral("--replace")}).status, 0);
    QCOMPARE(stored(QStringLiteral("Girokonto")),
             QStringLiteral("2020-01-15/12000000//Sparplan 2020-12-31//11005000/Jahresabschluss 2021-02-01/500000//Neu"));

    // Bank statements in OFX 1.x and 2.x and QFX: a day's amounts, and the statement's balance on its day.
    const auto ofx = [&home](const char* file, const char* account) {
        return runCli({QStringLiteral("import"), QStringLiteral("--home"), home.path(), QStringLiteral("--create"),
                       QStringLiteral("--account"), QLatin1String(account), QStringLiteral(OFX_DIR "/") + QLatin1String(file)});
    };
    QCOMPARE(ofx("bank-1x.ofx", "Savings").status, 0);
    // In plain amounts: 1,000 paid in, 250.50 taken out, and a balance of 790.75 at the end of the
    // year.
    QCOMPARE(stored(QStringLiteral("Savings")), QStringLiteral("2020-01-15/10000000//Monthly saving "
                                                                "2020-06-01/-2505000//Withdrawal – New bicycle "
                                                                "2020-12-31//7907500/"));
    QCOMPARE(ofx("bank-2x.ofx", "Tagesgeld").status, 0);
    QCOMPARE(stored(QStringLiteral("Tagesgeld")),
             QStringLiteral("2020-03-01/20000000//Einzahlung 2020-12-31/100000/21100000/Zinsen"));
    const Result qfx = ofx("card.qfx", "Card");
    QVERIFY2(qfx.status == 0, qPrintable(qfx.err));
    QVERIFY(stored(QStringLiteral("Card")).startsWith(QStringLiteral("2020-01-15/10000000//Payroll deposit ")));
    // An investment statement follows the securities: buys in, sales and income paid out out, reinvested income
    // and cash transfers left alone, and the positions' market value as the balance on their price date.
    QCOMPARE(ofx("broker-2x.ofx", "Broker").status, 0);
    // In plain amounts: 4,005 bought in, a 30 dividend and a 1,095 sale paid out, and a market
    // value of 3,473 at the end of the year.
    QCOMPARE(stored(QStringLiteral("Broker")),
             QStringLiteral("2021-01-05/40050000//Buy index fund 2021-06-30/-300000//Dividend "
                            "2021-11-05/-10950000//Sell part 2021-12-31//34730000/"));

    // Undo puts back exactly what was there, once.
    const QStringList undo{QStringLiteral("import"), QStringLiteral("--undo"), QStringLiteral("--home"), home.path(),
                           QStringLiteral("--account"), QStringLiteral("Girokonto")};
    const Result undone = runCli(undo);
    QCOMPARE(undone.status, 0);
    // Undo reports its counts: the new entry and the replaced entry of the --replace import.
    QCOMPARE(undone.out, QStringLiteral("The last import is undone. It added 1 entry and replaced 1 entry. Those it "
                                        "added are removed, those it replaced are put back, and the rates recomputed.\n"));
    // The listing matches the one taken before that import.
    QCOMPARE(runCli(listing).out, beforeImport);
    // A second undo finds nothing to undo and fails.
    QCOMPARE(runCli(undo).status, 1);
    // Not once the account changed after the import.
    QCOMPARE(import(overlap, german + QStringList{QStringLiteral("--replace")}).status, 0);
    // Editing an entry the import wrote, after the import, makes undo refuse.
    DataFile::open(home.paths().dataFile())->exec(QStringLiteral("UPDATE RATE SET CMNT = 'edited' WHERE DT = '2021-02-01'"));
    const Result stale = runCli(undo);
    QCOMPARE(stale.status, 1);
    QVERIFY(stale.err.contains(QStringLiteral("changed since")));

    // A profile reads a file whose columns no guess finds.
    {
        std::unique_ptr<Database> db = DataFile::open(home.paths().dataFile());
        // Saves pipedBankProfile for the Girokonto account straight into the data file, and the
        // block closes the database before the next run.
        const int key = db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = 'Girokonto'")).toInt();
        ImportProfiles::save(*db, key, pipedBankProfile());
    }
    const QByteArray piped("Tag|Wert|Notiz\n01.03.2021|7,50|Rundung\n");
    // A profile name not stored for the account fails. The stored one reads the pipe-separated
    // file, where 7,50 becomes 75000.
    QCOMPARE(import(piped, german + QStringList{QStringLiteral("--profile"), QStringLiteral("Nobody")}).status, 1);
    QCOMPARE(import(piped, german + QStringList{QStringLiteral("--profile"), QStringLiteral("Sparkasse")}).status, 0);
    QVERIFY(stored(QStringLiteral("Girokonto")).endsWith(QStringLiteral(" 2021-03-01/75000//Rundung")));
}

void TestCli::checkReportsWhatItFinds_data() {
    QTest::addColumn<QString>("damage"); // SQL run on the file first, with relations unchecked
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("report");
    // With no damage the sample file stays as made.
    QTest::newRow("sound") << "" << 0 << "The data file is sound";
    QTest::newRow("a rate changed") << "UPDATE RATE SET RT = '99.99' WHERE DT = '2025-09-30'" << 1
                                    << "Rates: 1 entries of \"A Sample\" differ from their recomputation";
    // With relations unchecked, an entry can point at account 99, which does not exist.
    QTest::newRow("an entry of no account") << "INSERT INTO RATE (ACCT_KY, DT, BLNCE) VALUES (99, '2020-01-01', 1)" << 1
                                            << "Relation: the entry of 2020-01-01 belongs to account 99";
    QTest::newRow("an import profile of no account")
        << "INSERT INTO IMPORT_PROFILE (ACCT_KY, NAME, SETTINGS, USED) VALUES (99, 'Bank', '{}', 1)"
        << 1 << "Relation: a row of IMPORT_PROFILE points at no row of ACCOUNT";
    QTest::newRow("a name key not its name's") << "UPDATE ACCOUNT SET ACCT_NM_KEY = 'someone else'" << 1
        << "Names: the account \"A Sample\" is stored with the comparison key \"someone else\"";
    // The two keys differ, so both rows are stored, yet check finds that the names differ only in
    // case.
    QTest::newRow("names apart only in case")
        << "INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('BIG 000', 'big 000'), ('Big 000', 'big-000')" << 1
        << "Names: \"BIG 000\", \"Big 000\" name one account";
    // An added trigger is a schema finding, and only the section's prefix is matched.
    QTest::newRow("a trigger of its own") << "CREATE TRIGGER wipe AFTER UPDATE ON RATE BEGIN DELETE FROM RATE; END"
                                          << 1 << "Schema: ";
}

void TestCli::checkReportsWhatItFinds() {
    QFETCH(QString, damage);
    TestHome home;
    {
        ScriptedDialogs dialogs;
        QVERIFY(home.paths().prepare());
        std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
        // Foreign keys are off on this connection, so the damage rows can break relations.
        db->exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        if (!damage.isEmpty())
            db->exec(damage);
    }
    const QByteArray before = fileBytes(home.paths().dataFile());
    const Result result = runCli({QStringLiteral("check"), QStringLiteral("--home"), home.path()});
    QTEST(result.status, "status");
    QFETCH(QString, report);
    QVERIFY2(result.out.contains(report), qPrintable(result.out));
    // check only reads: the file's bytes are the same after it.
    QCOMPARE(fileBytes(home.paths().dataFile()), before);
}

void TestCli::checkReadsDamagedAndReadOnlyFiles() {
    // A page of zeros: the engine's words for it, and the other parts still run.
    TestHome damaged;
    makeLargeHome(damaged);
    // Zeroes one page that holds entries and gives its number.
    const int page = zeroPageAmongEntries(damaged.paths().dataFile());
    const QByteArray bytes = fileBytes(damaged.paths().dataFile());
    const Result zeroed = runCli({QStringLiteral("check"), QStringLiteral("--home"), damaged.path()});
    QCOMPARE(zeroed.status, 1);
    // "age %1" matches the page number after either "page" or "Page". The schema section still
    // runs after the integrity finding.
    QVERIFY2(zeroed.out.contains(QStringLiteral("Integrity: ")) &&
                 zeroed.out.contains(QStringLiteral("age %1").arg(page)),
             qPrintable(zeroed.out));
    QVERIFY2(zeroed.out.contains(QStringLiteral("Schema: ")), qPrintable(zeroed.out));
    QVERIFY(fileBytes(damaged.paths().dataFile()) == bytes);
    // A command that only reads opens it without a scan of every page, and is told when it reaches the damage.
    const Result exported = runCli({QStringLiteral("export"), QStringLiteral("--home"), damaged.path(),
                                    QStringLiteral("--account"), QStringLiteral("A Sample")});
    // The export fails with status 1, says the file is damaged, and the file stays byte for byte.
    QCOMPARE(exported.status, 1);
    QVERIFY2(exported.err.contains(QStringLiteral("damaged")), qPrintable(exported.err));
    QVERIFY(fileBytes(damaged.paths().dataFile()) == bytes);

    // A wrong rate in a file on a read-only disk: recomputed in memory.
    TestHome source;
    {
        ScriptedDialogs dialogs;
        QVERIFY(source.paths().prepare());
        std::unique_ptr<Database> db = DataFile(source.paths(), dialogs).openOrCreate();
        db->exec(QStringLiteral("UPDATE RATE SET RT = '99.99' WHERE DT = '2025-09-30'"));
    }
    TestHome home;
    // A 4 MiB tmpfs over the home. The database folder and file are made inside it, and then the
    // disk is made read-only.
    SmallDisk disk(home.path(), 4 << 20);
    QVERIFY2(disk.mounted(), "a small file system is needed: run the tests as root");
    QVERIFY(QDir().mkpath(home.paths().databaseDir()));
    writeFile(home.paths().dataFile(), fileBytes(source.paths().dataFile()));
    QVERIFY(disk.makeReadOnly());
    // check cannot write here, yet it still finds the wrong rate by recomputing.
    const Result readOnly = runCli({QStringLiteral("check"), QStringLiteral("--home"), home.path()});
    QCOMPARE(readOnly.status, 1);
    QVERIFY2(readOnly.out.contains(QStringLiteral("Rates: 1 entries of \"A Sample\" differ")), qPrintable(readOnly.out));
    // Listing needs no writing: a read-only disk does not stop it.
    const Result listed = runCli({QStringLiteral("accounts"), QStringLiteral("--home"), home.path()});
    QCOMPARE(listed.status, 0);
    QVERIFY2(listed.out.contains(QStringLiteral("A Sample\tUSD")), qPrintable(listed.out));
    // Nothing on the read-only disk changed.
    QVERIFY(fileBytes(home.paths().dataFile()) == fileBytes(source.paths().dataFile()));
}

void TestCli::checkOfAnOlderFile() {
    // A file from before the name keys is checked for what it has.
    TestHome home;
    QVERIFY(home.paths().prepare());
    makeOlderFile(home.paths().dataFile());
    // An older file has no name keys, so neither a names finding nor a section that could not run
    // may appear.
    const Result result = runCli({QStringLiteral("check"), QStringLiteral("--home"), home.path()});
    QVERIFY2(!result.out.contains(QStringLiteral("Names:")) && !result.out.contains(QStringLiteral("could not run")),
             qPrintable(result.out));
}

void TestCli::outputThatCannotBeWrittenFails() {
    QProcess cli;
    // /dev/full fails every write for lack of space, so the rate cannot be printed. The run must
    // end with status 1 and say so on standard error.
    cli.setStandardOutputFile(QStringLiteral("/dev/full"));
    cli.start(QStringLiteral(CLI_PATH), {QStringLiteral("rate")});
    cli.write("2020-01-01,1000\n2020-12-31,1100\n");
    cli.closeWriteChannel();
    QVERIFY(cli.waitForFinished());
    QCOMPARE(cli.exitCode(), 1);
    QVERIFY(cli.readAllStandardError().contains("could not be written"));
}

// A disk that fills up during the write: the export fails in words and the
// file it would replace is left as it was, not cut off.
void TestCli::exportOnAFullDiskKeepsTheOldFile() {
    TestHome home;
    makeSampleHome(home);
    QTemporaryDir folder;
    const SmallDisk disk(folder.path(), 64 << 10);
    QVERIFY2(disk.mounted(), "a small file system is needed: run the tests as root");
    const QString output = folder.path() + QStringLiteral("/sample.csv");
    writeFile(output, "old export");
    // Fills 64 KiB less one 4096-byte page, 61,440 bytes, leaving too little room for the export.
    writeFile(folder.path() + QStringLiteral("/fill"), QByteArray((64 << 10) - 4096, 'x'));
    const Result result = runCli({QStringLiteral("export"), QStringLiteral("--home"), home.path(), QStringLiteral("--account"),
                                  QStringLiteral("A Sample"), QStringLiteral("--output"), output});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains(QStringLiteral("No space left on device")), qPrintable(result.err));
    QCOMPARE(fileBytes(output), QByteArray("old export"));
    // No other visible file is left in the folder, so there is no partial export beside the old
    // one.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name), (QStringList{"fill", "sample.csv"}));
}

void TestCli::errorLogIsPrivate() {
    TestHome home;
    {
        ScriptedDialogs dialogs;
        QVERIFY(home.paths().prepare());
        std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
        // All paid in is gone: the solver fails and logs it.
        db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('Gone', 'gone')"));
        db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE) VALUES "
                                "(2, '2020-01-01', 1000000, NULL), (2, '2020-06-01', 1000000, NULL), "
                                "(2, '2021-01-01', NULL, 0)"));
    }
    // The solver's failure does not fail recalc, and the log it writes is readable by the owner
    // alone.
    QCOMPARE(runCli({QStringLiteral("recalc"), QStringLiteral("--home"), home.path()}).status, 0);
    QCOMPARE(unixMode(home.paths().errorLog()), 0600);
}

void TestCli::recalcKilledAnywhereLosesNothing() {
    TestHome home;
    // Counts and sums of the amounts, which recalc must leave as they are at whatever point it
    // dies.
    const QString amounts = QStringLiteral("SELECT count(*) || '/' || total(PRNCPL) || '/' || total(BLNCE) FROM RATE");
    QString before;
    {
        ScriptedDialogs dialogs;
        QVERIFY(home.paths().prepare());
        std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
        // Forty years of monthly deposits with a balance each quarter.
        db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 480) "
                                "INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE, FLG) "
                                "SELECT 1, date('1960-01-15', '+' || i || ' months'), 1000000, "
                                "CASE WHEN i % 3 = 0 THEN 1000000 * i + 50000 * i * i / 12 END, "
                                "CASE WHEN i % 3 = 0 THEN (CASE WHEN i % 60 = 0 THEN -1 ELSE 0 END) END FROM n"));
        // The rows added above: i from 1 to 480 gives monthly dates from 1960-02-15, with 100.00
        // paid in each month. Every third month has a balance of 100 × i plus 5 × i² / 12; for
        // example, i = 3 gives 3037500, which is 303.75. FLG is -1 every sixtieth month, 0 on the
        // other quarters, and NULL elsewhere.
        before = db->scalar(amounts).toString();
    }
    const QStringList recalc{QStringLiteral("recalc"), QStringLiteral("--home"), home.path()};
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(runCli(recalc).status, 0);
    // One whole run is timed, at no less than 10 ms, so that each later run can be killed at a
    // random point within that time.
    const int whole = int(std::max<qint64>(timer.elapsed(), 10));
    // A fixed seed gives the same kill times on every run of the test.
    QRandomGenerator random(1213);
    for (int run = 0; run < 30; ++run) {
        {
            std::unique_ptr<Database> db = DataFile::open(home.paths().dataFile());
            db->exec(QStringLiteral("UPDATE RATE SET RT = NULL, RT_FLG = NULL")); // every run has all to write
        }
        QProcess cli;
        cli.start(QStringLiteral(CLI_PATH), recalc);
        QVERIFY(cli.waitForStarted());
        // Waits a random part of the timed run, then kills the child with SIGKILL, which gives it
        // no chance to tidy up its journal or file.
        QThread::msleep(random.bounded(whole));
        ::kill(pid_t(cli.processId()), SIGKILL);
        cli.waitForFinished();
        // The next opening finds the file whole (a hot journal is rolled back) and every amount as it was.
        std::unique_ptr<Database> db = DataFile::open(home.paths().dataFile());
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(db->scalar(amounts).toString(), before);
    }
}

void TestCli::outputNeverLandsOnTheData_data() {
    QTest::addColumn<QString>("target"); // within the home
    // Each target is tried as the --output of both export and backup. A target that does not exist
    // must still not be created.
    QTest::newRow("the data file") << "database/Tamarindledger-1.mdb";
    QTest::newRow("a link to it") << "link.mdb";
    QTest::newRow("through ..") << "database/../database/Tamarindledger-1.mdb";
    QTest::newRow("its journal") << "database/Tamarindledger-1.mdb-journal";
    QTest::newRow("the lock") << "tamarindledger.lock";
    QTest::newRow("the copy kept by compaction") << "database/Tamarindledger-1.mdb_old";
}

void TestCli::outputNeverLandsOnTheData() {
    QFETCH(QString, target);
    TestHome home;
    makeSampleHome(home);
    const QString data = home.paths().dataFile();
    // Makes the _old copy and the link, so that those targets exist.
    QVERIFY(QFile::copy(data, data + QStringLiteral("_old")));
    QVERIFY(QFile::link(data, home.path() + QStringLiteral("/link.mdb")));
    const QString path = home.path() + QLatin1Char('/') + target;
    const bool existed = QFileInfo::exists(path);
    const QByteArray before = fileBytes(data);
    const QByteArray targetBefore = existed ? fileBytes(path) : QByteArray();
    const QStringList onHome{QStringLiteral("--home"), home.path(), QStringLiteral("--output"), path};
    for (const QStringList& command : {QStringList{QStringLiteral("export"), QStringLiteral("--account"),
                                                   QStringLiteral("A Sample")},
                                       QStringList{QStringLiteral("backup")}}) {
        const Result result = runCli(command + onHome);
        // Each command refuses with status 1 and "cannot write", leaves the data file as it was,
        // and neither creates nor changes the target.
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.contains(QStringLiteral("cannot write")), qPrintable(result.err));
        QVERIFY(fileBytes(data) == before);
        QCOMPARE(QFileInfo::exists(path), existed);
        if (existed)
            QVERIFY(fileBytes(path) == targetBefore);
    }
}

void TestCli::backupAndCompaction() {
    TestHome home;
    makeLargeHome(home);
    const QString data = home.paths().dataFile();
    const qint64 entries = entryCount(data);
    const QByteArray before = fileBytes(data);
    const QStringList onHome{QStringLiteral("--home"), home.path()};

    const QString copy = home.path() + QStringLiteral("/copy.mdb");
    // The backup holds every entry and is readable by the owner alone.
    const Result backup = runCli(QStringList{QStringLiteral("backup"), QStringLiteral("--output"), copy} + onHome);
    QCOMPARE(backup.status, 0);
    QCOMPARE(entryCount(copy), entries);
    QCOMPARE(unixMode(copy), 0600);

    const Result compact = runCli(QStringList{QStringLiteral("compact")} + onHome);
    expectCompactedOrUntouched(compact, data, before, entries);
    QCOMPARE(compact.status, 0);
    // The compacted file must come out smaller, and check afterwards must find no broken relation.
    QVERIFY(QFileInfo(data).size() < before.size());
    QCOMPARE(runCli(QStringList{QStringLiteral("check")} + onHome).out.contains(QStringLiteral("Relation")), false);

    // While the program runs on the home, the file is left to it.
    SingleInstance running(home.paths().lockFile());
    QVERIFY(!running.acquire());
    // With the lock taken, compact refuses with status 1.
    QCOMPARE(runCli(QStringList{QStringLiteral("compact")} + onHome).status, 1);
}

void TestCli::compactionOnAFullDisk() {
    TestHome source;
    makeLargeHome(source);
    const QByteArray before = fileBytes(source.paths().dataFile());
    const qint64 entries = entryCount(source.paths().dataFile());
    const qint64 page = 4096;
    // The file size rounded up to whole 4096-byte pages: for example, 300,001 bytes take 74 pages,
    // which is 303,104 bytes.
    const qint64 fileSize = (before.size() + page - 1) / page * page;
    // From room for no spare copy up to three. At each size either a whole compaction or an
    // untouched file passes, but a half-done one fails.
    for (int copies = 0; copies <= 3; ++copies) {
        TestHome home;
        // The file, room for this many copies of it, and a page each for the folder and the lock.
        const SmallDisk disk(home.path(), fileSize * (1 + copies) + 3 * page);
        QVERIFY2(disk.mounted(), "a small file system is needed: run the tests as root");
        QVERIFY(QDir().mkpath(home.paths().databaseDir()));
        writeFile(home.paths().dataFile(), before);
        const Result result = runCli({QStringLiteral("compact"), QStringLiteral("--home"), home.path()});
        expectCompactedOrUntouched(result, home.paths().dataFile(), before, entries);
        // The warning tells which disk size failed.
        if (QTest::currentTestFailed())
            qWarning() << "with room for" << copies << "copies";
    }
}

void TestCli::compactionUnderFaults_data() {
    QTest::addColumn<QString>("fault");
    // Each names an environment variable for the preloaded fault library, and the loop below sets
    // it to 1, 2, 3 and onward.
    QTest::newRow("a write fails") << "TAMARIND_FAIL_WRITE";
    QTest::newRow("a sync fails") << "TAMARIND_FAIL_SYNC";
}

void TestCli::compactionUnderFaults() {
    QFETCH(QString, fault);
    TestHome home;
    makeLargeHome(home);
    const QString data = home.paths().dataFile();
    const QByteArray before = fileBytes(data);
    const qint64 entries = entryCount(data);
    bool reachedTheEnd = false;
    // Each pass restores the file, removes _old, and runs compact with the fault set to at. A run
    // whose standard error lacks "fault injected" counts as one the fault never reached, which
    // ends the loop. At most 1999 passes are made.
    for (int at = 1; at < 2000 && !reachedTheEnd; ++at) {
        QFile::remove(data + QStringLiteral("_old"));
        writeFile(data, before);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAULTS_PATH));
        environment.insert(fault, QString::number(at));
        const Result result = runCli({QStringLiteral("compact"), QStringLiteral("--home"), home.path()}, {}, environment);
        reachedTheEnd = !result.err.contains(QStringLiteral("fault injected"));
        expectCompactedOrUntouched(result, data, before, entries);
        if (QTest::currentTestFailed())
            qWarning() << fault << "at" << at;
    }
    // The loop must end that way, not by running out of counts.
    QVERIFY(reachedTheEnd);
}

void TestCli::importTrimsTheNewName() {
    TestHome home;
    makeSampleHome(home);
    const QString csv = home.path() + QStringLiteral("/in.csv");
    writeFile(csv, "Date,Investment,Balance\n2020-01-01,1000,\n2020-12-31,,1100\n");
    const QStringList onHome{QStringLiteral("--home"), home.path(), QStringLiteral("--create"), csv};
    // A name of blanks alone is refused, while " Bonds " is stored as Bonds, which entries then
    // finds.
    QCOMPARE(runCli(QStringList{QStringLiteral("import"), QStringLiteral("--account"), QStringLiteral("  ")} + onHome).status, 1);
    const Result made = runCli(QStringList{QStringLiteral("import"), QStringLiteral("--account"), QStringLiteral(" Bonds ")} + onHome);
    QCOMPARE(made.status, 0);
    QCOMPARE(runCli({QStringLiteral("entries"), QStringLiteral("--home"), home.path(), QStringLiteral("--account"),
                     QStringLiteral("Bonds")}).out.count(QLatin1Char('\n')), 3); // a header line and two entries
}

void TestCli::committedWorkIsNotReportedAsFailed() {
    TestHome home;
    makeSampleHome(home);
    const QString csv = home.path() + QStringLiteral("/in.csv");
    writeFile(csv, "Date,Investment\n2020-01-01,1000\n");
    QProcess cli;
    // Every write to standard output fails, yet the import has committed: status 0, a note on
    // standard error, and a third line in accounts for Bonds.
    cli.setStandardOutputFile(QStringLiteral("/dev/full"));
    cli.start(QStringLiteral(CLI_PATH), {QStringLiteral("import"), QStringLiteral("--home"), home.path(),
                                         QStringLiteral("--account"), QStringLiteral("Bonds"), QStringLiteral("--create"), csv});
    QVERIFY(cli.waitForFinished());
    QCOMPARE(cli.exitCode(), 0);
    QVERIFY(cli.readAllStandardError().contains("the summary could not be written"));
    QCOMPARE(runCli({QStringLiteral("accounts"), QStringLiteral("--home"), home.path()}).out.count(QLatin1Char('\n')), 3);
}

void TestCli::killedRunsLeaveNoScratchFiles() {
    TestHome home;
    makeSampleHome(home);
    QTemporaryDir scratch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points TMPDIR at an empty folder to catch any scratch file the companion leaves behind.
    environment.insert(QStringLiteral("TMPDIR"), scratch.path());
    QRandomGenerator random(2026);
    for (int run = 0; run < 20; ++run) {
        QProcess cli;
        cli.setProcessEnvironment(environment);
        cli.start(QStringLiteral(CLI_PATH), {QStringLiteral("check"), QStringLiteral("--home"), home.path()});
        QVERIFY(cli.waitForStarted());
        // Kills each check after 0 to 59 ms, at different points of its run.
        QThread::msleep(random.bounded(60));
        ::kill(pid_t(cli.processId()), SIGKILL);
        cli.waitForFinished();
    }
    // Hidden entries are listed too, and the folder must be empty after all 20 kills.
    QCOMPARE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestCli::aSaveCutShortIsRolledBackForReaders() {
    // A home whose data file and journal are as a kill midway through a save left them.
    TestHome source;
    TestHome home;
    QVERIFY(home.paths().prepare());
    {
        ScriptedDialogs dialogs;
        QVERIFY(source.paths().prepare());
        std::unique_ptr<Database> db = DataFile(source.paths(), dialogs).openOrCreate();
        // 3,000 daily entries from 2030-01-02 on make the following update large.
        db->exec(QStringLiteral("WITH RECURSIVE day(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM day WHERE n < 3000) "
                                "INSERT INTO RATE (ACCT_KY, DT, PRNCPL) SELECT 1, date('2030-01-01', '+' || n || "
                                "' days'), 100 FROM day"));
        db->exec(QStringLiteral("PRAGMA cache_size = 10")); // changed pages reach the file before the commit
        // The transaction stays open while both files are copied, so the home gets the written
        // pages and the journal of a save that never committed.
        Transaction cut(*db);
        db->exec(QStringLiteral("UPDATE RATE SET CMNT = ?"), {QString(200, QLatin1Char('x'))});
        for (const QString& suffix : {QString(), QStringLiteral("-journal")})
            QVERIFY(QFile::copy(source.paths().dataFile() + suffix, home.paths().dataFile() + suffix));
    }
    const Result listed = runCli({QStringLiteral("entries"), QStringLiteral("--home"), home.path(),
                                  QStringLiteral("--account"), QStringLiteral("A Sample")});
    QCOMPARE(listed.status, 0);
    // The 200-character comments are absent, because the reader rolled the journal back.
    QVERIFY2(!listed.out.contains(QStringLiteral("xxxx")), qPrintable(listed.out.left(300)));
    // No journal file remains after the run.
    QVERIFY(!QFileInfo::exists(home.paths().dataFile() + QStringLiteral("-journal")));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
