// Prints one figure a line as "name value unit".
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/exchange/EntryImport.h"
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

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

void report(const char* name, double value, const char* unit) {
    out() << name << ' ' << QString::number(value, 'f', 3) << ' ' << unit << Qt::endl;
}

// An entry every 11 days, each an investment of 100 with a balance grown at
// about 5 % a year, every 12th balance checked.
struct Account {
    std::vector<qint64> days;
    std::vector<Money> invested;
    std::vector<Money> balances;
    std::vector<bool> checked;
};

Account makeAccount(int entries) {
    Account a;
    const qint64 first = QDate(1990, 1, 1).toJulianDay();
    double value = 0;
    for (int i = 0; i < entries; ++i) {
        const qint64 day = first + 11 * qint64(i);
        if (i > 0)
            value *= std::pow(1.05 + 0.03 * std::sin(i * 0.37), 11 / 365.25);
        value += 100;
        a.days.push_back(day);
        a.invested.push_back(Money::fromDouble(100));
        a.balances.push_back(Money::fromDouble(value));
        a.checked.push_back(i % 12 == 0);
    }
    return a;
}

int store(Database& db, const Account& a, const QString& name) {
    db.exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES (?, ?)"), {name, accountNameKey(name)});
    const int key = db.scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = ?"), {name}).toInt();
    Transaction t(db);
    QSqlQuery insert = db.prepare(QStringLiteral(
        "INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE, FLG) VALUES (?, ?, ?, ?, ?)"));
    for (std::size_t i = 0; i < a.days.size(); ++i)
        db.run(insert, {key, sqlDate(QDate::fromJulianDay(a.days[i])), Money::toSql(a.invested[i]),
                        Money::toSql(a.balances[i]), a.checked[i] ? -1.0 : 0.0});
    t.commit();
    return key;
}

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// The solves a full recomputation makes: every start rate, every period.
struct Solves {
    std::vector<RateJob> jobs;
    std::vector<std::vector<qint64>> days;
    std::vector<std::vector<Money>> amounts;
};

Solves recalcSolves(const Account& a) {
    Solves s;
    const std::size_t n = a.days.size();
    std::vector<std::size_t> boundaries;
    for (std::size_t i = 0; i < n; ++i)
        if (a.checked[i])
            boundaries.push_back(i);
    s.days.resize(boundaries.size());
    s.amounts.resize(boundaries.size());
    for (std::size_t i = 1; i < n; ++i)
        s.jobs.push_back({a.days[i], a.balances[i] - a.invested[i], std::span(a.days).first(i),
                          std::span(a.invested).first(i)});
    for (std::size_t b = 1; b < boundaries.size(); ++b) {
        const std::size_t from = boundaries[b - 1], to = boundaries[b];
        s.days[b].push_back(a.days[from]);
        s.amounts[b].push_back(a.balances[from] - a.invested[from]);
        for (std::size_t i = from; i < to; ++i) {
            s.days[b].push_back(a.days[i]);
            s.amounts[b].push_back(a.invested[i]);
        }
        s.jobs.push_back({a.days[to], a.balances[to] - a.invested[to], s.days[b], s.amounts[b]});
    }
    return s;
}

// The bare arithmetic of the same solves on one core with a kernel: as many
// evaluations of f and its slope, one exp a term, over the same amounts.
double limitMs(const Solves& s, const std::vector<RateResult>& results, FlowSumsKernel kernel) {
    QElapsedTimer timer;
    timer.start();
    double sink = 0;
    for (std::size_t j = 0; j < s.jobs.size(); ++j) {
        const RateJob& job = s.jobs[j];
        std::vector<float> t(job.days.size()), a(job.days.size()), at(job.days.size());
        for (std::size_t i = 0; i < t.size(); ++i) {
            t[i] = float(double(job.endDay - job.days[i]) / 365.25);
            a[i] = float(job.amounts[i].toDouble());
            at[i] = a[i] * t[i];
        }
        for (int e = 0; e < results[j].evaluations; ++e) {
            const FlowSums sums = kernel(t, a, at, std::log1p((5.0 + e * 1e-3) / 100));
            sink += sums.sum + sums.weighted;
        }
    }
    const double ms = msSince(timer);
    if (sink == 42)
        out() << "";
    return ms;
}

// From nothing to the first painted frame of a tab at the default size; the
// best of five, so what the first window of a process pays counts for neither.
double firstFrameMs(const std::function<QWidget*()>& make) {
    double best = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QWidget> tab(make());
        tab->resize(1180, 620);
        tab->grab();
        const double ms = msSince(timer);
        best = round == 0 ? ms : std::min(best, ms);
    }
    return best;
}

// A run of the companion: how long it took, its peak memory and its exit status.
struct ChildRun {
    double ms = 0;
    double peakRssMb = 0;
    int status = -1;
};

ChildRun runCompanion(const QStringList& arguments) {
    QList<QByteArray> words{QByteArrayLiteral(CLI_PATH)};
    for (const QString& a : arguments)
        words << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        run = {msSince(timer), double(usage.ru_maxrss) / 1024, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }
    posix_spawn_file_actions_destroy(&quiet);
    return run;
}

// Memory of an import through the companion, which runs it alone: an 18 MB
// statement of short rows, the kind that holds the most entries for its size.
int reportImportMemory(ScriptedDialogs& dialogs) {
    constexpr double boundMb = 120;
    TestHome cliHome;
    cliHome.paths().prepare();
    DataFile(cliHome.paths(), dialogs).openOrCreate().reset();
    const QString csv = cliHome.path() + QStringLiteral("/statement.csv");
    {
        QFile file(csv);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("Date,Investment,Balance,Comment\n");
        QDate day(1200, 1, 1);
        for (int i = 0; file.size() < 18 << 20; ++i, day = day.addDays(1))
            file.write(day.toString(Qt::ISODate).toLatin1() + ',' + QByteArray::number(10 + i % 97) + ".25," +
                       (file.size() + 64 >= 18 << 20 ? QByteArrayLiteral("1000000.00") : QByteArray()) +
                       ",monthly saving " + QByteArray::number(i % 13) + '\n');
    }
    const QStringList onHome{QStringLiteral("import"), QStringLiteral("--home"), cliHome.path(), QStringLiteral("--create"),
                             QStringLiteral("--account"), QStringLiteral("Statement")};
    const ChildRun zeros = runCompanion(onHome + QStringList{QStringLiteral("/dev/zero")});
    report("import_dev_zero_refused_ms", zeros.ms, "ms");
    report("ratio_import_dev_zero_rss_to_bound", zeros.peakRssMb / boundMb, "ratio");
    const ChildRun preview = runCompanion(onHome + QStringList{QStringLiteral("--dry-run"), csv});
    report("import_18mb_preview_peak_rss_mb", preview.peakRssMb, "MB");
    report("ratio_import_18mb_preview_rss_to_bound", preview.peakRssMb / boundMb, "ratio");
    const ChildRun whole = runCompanion(onHome + QStringList{csv});
    report("import_18mb_peak_rss_mb", whole.peakRssMb, "MB");
    report("ratio_import_18mb_rss_to_bound", whole.peakRssMb / boundMb, "ratio");
    return zeros.status == 1 && preview.status == 0 && whole.status == 0 ? 0 : 1;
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
    Encryption::encrypt(*db, QStringLiteral("bench"), recoveryKey);
    const ErrorLog log(home.paths().errorLog(), [] { return QDate::currentDate(); });
    AccountRates rates(*db, log);
    // The median of a few, as a save's sync time varies.
    const auto median = [](std::vector<double> times) {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    std::vector<double> commits, appends;
    QElapsedTimer timer;
    for (int round = 1; round <= 5; ++round) {
        timer.start();
        db->exec(QStringLiteral("UPDATE APPLICATION SET RmndrDay = ?"), {round});
        commits.push_back(msSince(timer));
        const QDate next = QDate::fromJulianDay(big.days.back() + 11 * round);
        timer.start();
        Transaction t(*db);
        db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE, FLG) VALUES (?, ?, ?, ?, 0)"),
                 {key, sqlDate(next), Money::toSql(Money::fromDouble(100)),
                  Money::toSql(big.balances.back() + Money::fromDouble(150 * round))});
        rates.recalcAfterSave(key, next);
        t.commit();
        appends.push_back(msSince(timer));
    }
    report("commit_encrypted_ms", median(commits), "ms");
    const double appendMs = median(appends);
    report("append_10k_encrypted_ms", appendMs, "ms");
    report("ratio_encrypted_append_to_50ms_limit", appendMs / 50, "ratio");
    db.reset();
    timer.restart();
    db = DataFile::openSealed(home.paths().dataFile(), QStringLiteral("bench"), DataFile::Secret::Password);
    report("open_10k_encrypted_ms", msSince(timer), "ms");
    return db->scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE ACCT_KY = ?"), {key}).toInt() ==
                   int(big.days.size()) + 5
               ? 0
               : 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestHome home;
    ScriptedDialogs dialogs;
    home.paths().prepare();
    std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
    const ErrorLog log(home.paths().errorLog(), [] { return QDate::currentDate(); });
    AccountRates rates(*db, log);

    const Account big = makeAccount(10000);
    double solveMs = 0;
    {
        // The best of a few solves with each kernel over the same 10,000 flows.
        const auto bestSolveMs = [&big](const RateKernels& kernels) {
            double best = 0;
            for (int round = 0; round < 5; ++round) {
                clearUpperVectorState();
                RateSolver solver(kernels);
                QElapsedTimer timer;
                timer.start();
                solver.calculateRate(big.days.back() + 11, big.balances.back(), big.days, big.invested);
                best = round == 0 ? msSince(timer) : std::min(best, msSince(timer));
            }
            return best;
        };
        solveMs = bestSolveMs(bestRateKernels());
        report("solve_10000_us", solveMs * 1000, "us");
        const double scalarMs = bestSolveMs(ScalarKernels);
        report("solve_10000_scalar_us", scalarMs * 1000, "us");
        report("ratio_rate_kernel_vector_to_scalar", bestSolveMs(VectorKernels) / scalarMs, "ratio");
    }

    const int smallKey = store(*db, makeAccount(1000), QStringLiteral("Small"));
    const int bigKey = store(*db, big, QStringLiteral("Big"));
    double recalcMs = 0;
    for (const auto& [key, name] : {std::pair{smallKey, "recalc_1k_ms"}, std::pair{bigKey, "recalc_10k_ms"}}) {
        QElapsedTimer timer;
        timer.start();
        Transaction t(*db);
        rates.refreshRates(key);
        t.commit();
        recalcMs = msSince(timer);
        report(name, recalcMs, "ms");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    report("peak_rss_mb", double(usage.ru_maxrss) / 1024, "MB");

    {
        // The newest entry appended, against its floor: a row inserted and
        // committed in the same file, plus one bare solve over the same flows.
        std::vector<double> appends, inserts;
        for (int round = 1; round <= 5; ++round) {
            const QDate next = QDate::fromJulianDay(big.days.back() + 11 * round);
            QElapsedTimer timer;
            timer.start();
            Transaction t(*db);
            db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE, FLG) VALUES (?, ?, ?, ?, 0)"),
                     {bigKey, sqlDate(next), Money::toSql(Money::fromDouble(100)),
                      Money::toSql(big.balances.back() + Money::fromDouble(150 * round))});
            rates.recalcAfterSave(bigKey, next);
            t.commit();
            appends.push_back(msSince(timer));
            timer.restart();
            Transaction bare(*db);
            db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL) VALUES (?, ?, 100)"),
                     {smallKey, sqlDate(next)});
            bare.commit();
            inserts.push_back(msSince(timer));
        }
        std::sort(appends.begin(), appends.end());
        std::sort(inserts.begin(), inserts.end());
        report("append_10k_ms", appends[2], "ms");
        report("append_floor_ms", inserts[2] + solveMs, "ms");
        report("ratio_append_to_floor", appends[2] / (inserts[2] + solveMs), "ratio");
    }

    {
        BalanceProjection projection;
        projection.startDate = QDate(2026, 1, 1);
        projection.years = 100;
        projection.compounding = QStringLiteral("Monthly");
        projection.ratePercent = 7;
        projection.taxPercent = 15;
        projection.interval = QStringLiteral("Every month");
        projection.regularAmount = Money::fromDouble(500);
        projection.startBalance = Money::fromDouble(10000);
        QElapsedTimer timer;
        timer.start();
        const std::size_t rows = projection.makeProjection().size();
        report("projection_100y_ms", msSince(timer), "ms");
        if (rows != 1201)
            return 1;
    }

    {
        // Every figure the account's returns show: money-weighted, time-weighted
        // over each balance's sub-period, the years, a benchmark at 5 %.
        const AccountEntries entries(*db, bigKey);
        QElapsedTimer timer;
        timer.start();
        const Returns::AccountReturns returns = Returns::of(entries.rows());
        const std::vector<Benchmark::Point> benchmark = Benchmark::atRate(entries.rows(), 0.05);
        const double returnsMs = msSince(timer);
        report("returns_10k_ms", returnsMs, "ms");
        report("ratio_returns_to_solve_10000", returnsMs / solveMs, "ratio");
        if (!returns.timeWeighted.cumulative || benchmark.empty())
            return 1;
    }

    const Solves solves = recalcSolves(big);
    const ErrorLog nowhere(home.path() + QStringLiteral("/bench-error.txt"), [] { return QDate(); });
    const std::vector<RateResult> results = solveAll(solves.jobs, nowhere);
    clearUpperVectorState();
    const double limit = limitMs(solves, results, scalarFlowSums);
    report("limit_10k_ms", limit, "ms");
    report("limit_10k_vector_ms", limitMs(solves, results, vectorFlowSums), "ms");
    report("ratio_recalc_to_limit", recalcMs / limit, "ratio");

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
        const CsvTable table = CsvTable::read(file);
        const ImportPlan plan = ImportPlan::make(table, ImportSettings::guess(table), *db, key);
        const double tenThousand = msSince(timer);
        report("import_read_preview_10k_ms", tenThousand, "ms");
        if (plan.additions.size() != big.days.size())
            return 1;
        // The write alone: the same rows without their balances leave no rate to solve.
        ImportPlan investmentsOnly = plan;
        for (ImportRow& row : investmentsOnly.additions)
            row.balance.reset();
        db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('Written', 'written')"));
        timer.restart();
        applyImport(*db, log, db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = 'Written'")).toInt(),
                    investmentsOnly, ExistingEntries::Skip);
        report("import_write_10k_ms", msSince(timer), "ms");
        timer.restart();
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
        report("ratio_import_100k_to_10k", hundredThousand / tenThousand, "ratio");
        if (reportImportMemory(dialogs) != 0)
            return 1;
    }

    AppContext context(home.paths(), dialogs, [] { return QDate::currentDate(); });
    context.database = std::move(db);
    context.currentAccountKey = bigKey;
    QStatusBar status;
    const double gridMs = firstFrameMs([&] {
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
    return reportEncrypted(big);
}
