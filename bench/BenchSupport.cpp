/*
 * Gives the benchmark programs their shared helpers. A single stdout stream prints each figure as
 * a "name value unit" line. A synthetic account is built in memory and written to ACCOUNT and RATE
 * in one transaction. A newer entry can be appended, with the time of the insert, rate
 * recalculation and commit measured together. A spawned program can be run, timed and its exit
 * status read, with its output optionally discarded.
 */
#include "BenchSupport.h"

#include "core/money/Dates.h"
#include "core/rates/AccountRates.h"
#include "core/storage/NameKey.h"

#include <QDate>
#include <QFile>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

QTextStream& out() {
    // A function-local static, so every caller writes through the same buffer, which runProgram
    // flushes before spawning a child.
    static QTextStream stream(stdout);
    return stream;
}

void report(const char* name, double value, const char* unit) {
    out() << name << ' ' << QString::number(value, 'f', 3) << ' ' << unit << Qt::endl;
}

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

Account makeAccount(int entries) {
    Account a;
    const qint64 first = QDate(1990, 1, 1).toJulianDay();
    double value = 0;
    for (int i = 0; i < entries; ++i) {
        // Entries fall 11 days apart from 1 January 1990, so entry 3 is on day first + 33.
        const qint64 day = first + 11 * qint64(i);
        if (i > 0)
            value *= std::pow(1.05 + 0.03 * std::sin(i * 0.37), 11 / 365.25);
        value += 100;
        a.days.push_back(day);
        a.invested.push_back(Money::fromDouble(100));
        a.balances.push_back(Money::fromDouble(value));
        // Marks entries 0, 12, 24 and so on as checked.
        a.checked.push_back(i % 12 == 0);
    }
    return a;
}

int store(Database& db, const Account& a, const QString& name) {
    db.exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES (?, ?)"), {name, accountNameKey(name)});
    // The key is read back by name, so the name should not already be in ACCOUNT.
    const int key = db.scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = ?"), {name}).toInt();
    Transaction t(db);
    // Prepared once and rerun for each entry, all inside the one transaction committed below.
    QSqlQuery insert = db.prepare(QStringLiteral(
        "INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE, FLG) VALUES (?, ?, ?, ?, ?)"));
    for (std::size_t i = 0; i < a.days.size(); ++i)
        db.run(insert, {key, sqlDate(QDate::fromJulianDay(a.days[i])), Money::toSql(a.invested[i]),
                        Money::toSql(a.balances[i]), a.checked[i] ? -1.0 : 0.0});
    t.commit();
    return key;
}

double appendNewest(Database& db, AccountRates& rates, const Account& account, int key, int round) {
    // Round r lands 11·r days after the last stored day, so rounds 1, 2, … each get a new date;
    // its balance is the last one plus 150·r.
    const QDate next = QDate::fromJulianDay(account.days.back() + 11 * round);
    QElapsedTimer timer;
    // Timed from before the transaction opens until after the commit, so the insert, recalculation
    // and write are all counted.
    timer.start();
    Transaction t(db);
    db.exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE, FLG) VALUES (?, ?, ?, ?, 0)"),
            {key, sqlDate(next), Money::toSql(Money::fromDouble(100)),
             Money::toSql(account.balances.back() + Money::fromDouble(150 * round))});
    rates.recalcAfterSave(key, next);
    t.commit();
    return msSince(timer);
}

double median(std::vector<double> values) {
    // Sorts the copy taken by value; for an even count it picks the upper middle value, index 2 of
    // 4.
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double ownPeakMemoryMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

ChildRun runProgram(const QString& program, const QStringList& arguments, bool showOutput,
                    const QStringList& environment, std::optional<int> endAfterMs) {
    QList<QByteArray> words{program.toLocal8Bit()};
    for (const QString& a : arguments)
        words << a.toLocal8Bit();
    std::vector<char*> argv;
    // The pointers point into the byte arrays in words, which must stay alive until the spawn.
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    QList<QByteArray> settings;
    for (char** e = environ; *e; ++e)
        settings << QByteArray(*e);
    // Extra settings follow the inherited environment.
    for (const QString& e : environment)
        settings << e.toLocal8Bit();
    std::vector<char*> envp;
    for (QByteArray& e : settings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    if (!showOutput) {
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // Figures already printed reach stdout before anything the child writes.
    out().flush();
    ChildRun run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    // posix_spawn does no PATH search, so argv[0] must be a path; if the spawn fails, run keeps ms
    // 0 and status -1.
    if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data()) == 0) {
        if (endAfterMs) {
            // The child is sent SIGTERM after the delay, and the measured time includes that wait.
            usleep(useconds_t(*endAfterMs) * 1000);
            kill(pid, SIGTERM);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal reports status -1.
        run = {msSince(timer), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }
    posix_spawn_file_actions_destroy(&quiet);
    return run;
}

ChildRun runCompanion(const QStringList& arguments) { return runProgram(QStringLiteral(CLI_PATH), arguments); }
