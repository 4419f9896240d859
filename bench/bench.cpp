// Prints one figure a line as "name value unit".
#include "BenchSupport.h"
#include "Programs.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/exchange/EntryImport.h"
#include "core/exchange/HtmlReport.h"
#include "core/money/Dates.h"
#include "core/program/AppContext.h"
#include "core/program/ErrorLog.h"
#include "core/program/VectorState.h"
#include "core/projection/BalanceProjection.h"
#include "core/rates/AccountRates.h"
#include "core/rates/FlowSums.h"
#include "core/rates/RateJobs.h"
#include "core/returns/Benchmark.h"
#include "core/returns/Returns.h"
#include "core/storage/DataFile.h"
#include "core/storage/Encryption.h"
#include "core/storage/LoginSecurity.h"
#include "core/storage/NameKey.h"
#include "gui/account/ChartTab.h"
#include "gui/account/EntryTab.h"
#include "gui/widgets/ViewGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStatusBar>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// From nothing to the first painted frame of a tab at the default size; the
// best of five, so what the first window of a process pays counts for neither.
double firstFrameMs(const std::function<QWidget*()>& make) {
    // Round 0 sets best; later rounds keep the smallest time, and each tab is deleted at the end
    // of its round.
    double best = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QWidget> tab(make());
        tab->resize(1180, 620);
        // grab() lays out and paints the widget into a pixmap, so the time covers a whole rendered
        // frame.
        tab->grab();
        const double ms = msSince(timer);
        best = round == 0 ? ms : std::min(best, ms);
    }
    return best;
}

// The companion run with its own peak memory, in MB, told by the preloaded fault library.
std::pair<ChildRun, double> runCompanionMeasured(const QStringList& arguments, const QString& peakFile) {
    const ChildRun run = runProgram(QStringLiteral(CLI_PATH), arguments, false,
                                    {QStringLiteral("LD_PRELOAD=" FAULTS_PATH),
                                     QStringLiteral("TAMARIND_PEAK_MEMORY=") + peakFile});
    QFile told(peakFile);
    // The file's number is divided by 1024; -1 when the file can't be opened.
    return {run, told.open(QIODevice::ReadOnly) ? told.readAll().trimmed().toDouble() / 1024 : -1};
}

// Memory of an import through the companion, which runs it alone: an 18 MB
// statement of short rows, the kind that holds the most entries for its size.
int reportImportMemory(ScriptedDialogs& dialogs) {
    // Each peak is reported as a ratio against this 120 MB figure.
    constexpr double boundMb = 120;
    TestHome cliHome;
    cliHome.paths().prepare();
    // Creates the data file and closes it at once, so the companion opens it on its own.
    DataFile(cliHome.paths(), dialogs).openOrCreate().reset();
    const QString csv = cliHome.path() + QStringLiteral("/statement.csv");
    {
        QFile file(csv);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("Date,Investment,Balance,Comment\n");
        QDate day(1200, 1, 1);
        // Rows are written one day apart from the year 1200 until the file reaches 18 << 20 bytes
        // (18,874,368); investments cycle from 10.25 to 106.25.
        for (int i = 0; file.size() < 18 << 20; ++i, day = day.addDays(1))
            file.write(day.toString(Qt::ISODate).toLatin1() + ',' + QByteArray::number(10 + i % 97) + ".25," +
                       (file.size() + 64 >= 18 << 20 ? QByteArrayLiteral("1000000.00") : QByteArray()) +
                       ",monthly saving " + QByteArray::number(i % 13) + '\n');
    }
    const QStringList onHome{QStringLiteral("import"), QStringLiteral("--home"), cliHome.path(), QStringLiteral("--create"),
                             QStringLiteral("--account"), QStringLiteral("Statement")};
    const QString peakFile = cliHome.path() + QStringLiteral("/peak.txt");
    // /dev/zero as the statement is expected to be refused with exit status 1, as checked below.
    const auto [zeros, zerosMb] = runCompanionMeasured(onHome + QStringList{QStringLiteral("/dev/zero")}, peakFile);
    report("import_dev_zero_refused_ms", zeros.ms, "ms");
    report("ratio_import_dev_zero_rss_to_bound", zerosMb / boundMb, "ratio");
    const auto [preview, previewMb] =
        runCompanionMeasured(onHome + QStringList{QStringLiteral("--dry-run"), csv}, peakFile);
    report("import_18mb_preview_peak_rss_mb", previewMb, "MB");
    report("ratio_import_18mb_preview_rss_to_bound", previewMb / boundMb, "ratio");
    const auto [whole, wholeMb] = runCompanionMeasured(onHome + QStringList{csv}, peakFile);
    report("import_18mb_peak_rss_mb", wholeMb, "MB");
    report("ratio_import_18mb_rss_to_bound", wholeMb / boundMb, "ratio");
    // Passes only when /dev/zero was refused, both real imports exited 0, and all three peaks were
    // read as positive.
    return zeros.status == 1 && preview.status == 0 && whole.status == 0 && zerosMb > 0 && previewMb > 0 && wholeMb > 0
               ? 0
               : 1;
}

// A 10,000-entry account in an encrypted file of its own: one appended
// entry, sealed and written whole, and opening it (deriving the key, decrypting, loading).
int reportEncrypted(const Account& big) {
    TestHome home;
    ScriptedDialogs dialogs;
    home.paths().prepare();
    std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
    const int key = store(*db, big, QStringLiteral("Big"));
    LoginSecurity::add(*db, QStringLiteral("Ann"), QStringLiteral("bench"));
    QString recoveryKey;
    // Seals the data file with the password that openSealed uses below.
    Encryption::encrypt(*db, home.paths(), QStringLiteral("bench"), recoveryKey);
    const ErrorLog log(home.paths().errorLog(), [] { return QDate::currentDate(); });
    AccountRates rates(*db, log);
    // The median of a few, as a save's sync time varies.
    std::vector<double> commits, appends;
    QElapsedTimer timer;
    for (int round = 1; round <= 5; ++round) {
        timer.start();
        // Each round writes a different value, so every update has a change to commit.
        db->exec(QStringLiteral("UPDATE APPLICATION SET RmndrDay = ?"), {round});
        commits.push_back(msSince(timer));
        appends.push_back(appendNewest(*db, rates, big, key, round));
    }
    report("commit_encrypted_ms", median(commits), "ms");
    const double appendMs = median(appends);
    report("append_10k_encrypted_ms", appendMs, "ms");
    report("ratio_encrypted_append_to_50ms_limit", appendMs / 50, "ratio");
    // The database is closed before the sealed file is opened again from disk.
    db.reset();
    timer.restart();
    db = DataFile::openSealed(home.paths().dataFile(), QStringLiteral("bench"), DataFile::Secret::Password);
    report("open_10k_encrypted_ms", msSince(timer), "ms");
    // The stored 10,000 entries plus the five appended ones.
    return db->scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE ACCT_KY = ?"), {key}).toInt() ==
                   int(big.days.size()) + 5
               ? 0
               : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    // The engine's figures first, from a program of their own: its peak memory is theirs alone.
    if (runProgram(QStringLiteral(ENGINE_PATH), {}, true).status != 0)
        return 1;
    // Set before QApplication is built, since the platform is chosen at construction.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestHome home;
    ScriptedDialogs dialogs;
    home.paths().prepare();
    std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
    const ErrorLog log(home.paths().errorLog(), [] { return QDate::currentDate(); });
    const Account big = makeAccount(10000);
    const int bigKey = store(*db, big, QStringLiteral("Big"));

    {
        QByteArray file = "Date,Investment,Balance\n";
        for (std::size_t i = 0; i < big.days.size(); ++i)
            file += QDate::fromJulianDay(big.days[i]).toString(Qt::ISODate).toLatin1() + ',' +
                    big.invested[i].toPlainString().toLatin1() + ',' +
                    QByteArray::number(big.balances[i].toDouble(), 'f', 2) + '\n';
        db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('Imported', 'imported')"));
        const int key = db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = 'Imported'")).toInt();
        QElapsedTimer timer;
        timer.start();
        // The timing covers parsing, guessing the column settings and building the plan.
        const CsvTable table = CsvTable::read(file);
        const ImportPlan plan = ImportPlan::make(table, ImportSettings::guess(table), *db, key);
        const double tenThousand = msSince(timer);
        report("import_read_preview_10k_ms", tenThousand, "ms");
        // The account is empty, so each row should be planned as an addition.
        if (plan.additions.size() != big.days.size())
            return 1;
        // The write alone: the same rows without their balances leave no rate to solve.
        ImportPlan investmentsOnly = plan;
        for (ImportRow& row : investmentsOnly.additions)
            row.balance.reset();
        db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('Written', 'written')"));
        timer.restart();
        // Written to its own account, so the full plan below still finds 'Imported' empty.
        applyImport(*db, log, db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = 'Written'")).toInt(),
                    investmentsOnly, ExistingEntries::Skip);
        report("import_write_10k_ms", msSince(timer), "ms");
        timer.restart();
        // The full plan also solves rates from the balances, so this time includes the
        // recalculation.
        applyImport(*db, log, key, plan, ExistingEntries::Skip);
        report("import_write_and_recompute_10k_ms", msSince(timer), "ms");

        // A hundred thousand rows, a day each: reading and the preview grow with the rows, no faster.
        QByteArray large = "Date,Investment,Balance\n";
        for (int day = 0; day < 100'000; ++day)
            large += QDate(1700, 1, 1).addDays(day).toString(Qt::ISODate).toLatin1() + ",100.00," +
                     (day % 50 == 49 ? QByteArray::number(day * 110) + ".00" : QByteArray()) + '\n';
        db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('Large', 'large')"));
        const int largeKey = db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = 'Large'")).toInt();
        timer.restart();
        const CsvTable largeTable = CsvTable::read(large);
        const ImportPlan largePlan = ImportPlan::make(largeTable, ImportSettings::guess(largeTable), *db, largeKey);
        const double hundredThousand = msSince(timer);
        if (largePlan.additions.size() != 100'000)
            return 1;
        report("import_read_preview_100k_ms", hundredThousand, "ms");
        // Linear growth would give about 10, since the larger file has ten times the rows.
        report("ratio_import_100k_to_10k", hundredThousand / tenThousand, "ratio");
        if (reportImportMemory(dialogs) != 0)
            return 1;
    }

    AppContext context(home.paths(), dialogs, [] { return QDate::currentDate(); });
    // db is empty after the move; later code reaches the database through context.
    context.database = std::move(db);
    context.currentAccountKey = bigKey;
    QStatusBar status;
    const double gridMs = firstFrameMs([&] {
        // Created with new and handed to firstFrameMs, which owns and deletes it.
        auto* tab = new EntryTab(context, &status);
        tab->loadEntries();
        return tab;
    });
    const double chartMs = firstFrameMs([&] {
        auto* tab = new ChartTab(context);
        tab->load();
        return tab;
    });
    report("entry_grid_10k_ms", gridMs, "ms");
    report("growth_chart_10k_ms", chartMs, "ms");
    report("ratio_chart_to_grid", chartMs / gridMs, "ratio");
    {
        // The whole grid written out: every row read, every cell formatted.
        EntryTab tab(context, &status);
        tab.loadEntries();
        QElapsedTimer timer;
        timer.start();
        // Finds the grid by its object name "entryGrid" and writes every row to an HTML file in
        // the home.
        if (!HtmlReport::write(ViewGrid(tab.findChild<QAbstractItemView*>(QStringLiteral("entryGrid"))),
                               home.path() + QStringLiteral("/report.html"), QStringLiteral("Entries"), QString()))
            return 1;
        report("html_report_10k_ms", msSince(timer), "ms");
    }
    // Uses a home of its own, so the plain data file above stays unencrypted.
    if (reportEncrypted(big) != 0)
        return 1;
    // The process's exit status is that of the whole-program figures.
    return reportWholePrograms();
}
