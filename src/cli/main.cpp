/*
 * Runs the command-line companion's subcommands. main reads the second argument as the command
 * name and hands the rest to that command's function through commandArguments. It then passes the
 * returned exit status through written or summarised. The rate, recalc and check commands live
 * here, and each builds its own QCommandLineParser and stops early with the status readOptions
 * yields. recalc and check open a home's data file; recalc first holds the home's single-instance
 * lock and writes every rate inside one transaction. A missing or unknown command prints the usage
 * to standard error.
 */
#include "CommandParts.h"
#include "Console.h"
#include "EntryCommands.h"
#include "FileCommands.h"
#include "RateInput.h"
#include "ReturnsCommands.h"
#include "SecurityCommands.h"
#include "core/program/ErrorLog.h"
#include "core/program/HomePaths.h"
#include "core/program/CoreDumps.h"
#include "core/program/Program.h"
#include "core/program/SingleInstance.h"
#include "core/rates/AccountRates.h"
#include "core/rates/RateSolver.h"
#include "core/rates/RateText.h"
#include "core/storage/DataFile.h"
#include "core/storage/FileCheck.h"
#include "core/storage/NameKey.h"
#include "core/storage/SchemaUpgrade.h"
#include "core/storage/Snapshots.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

namespace {

// Drops the command name so each command's parser sees a list shaped like a program of its own:
// "prog rate --raw f.csv" becomes "prog --raw f.csv".
QStringList commandArguments(const QStringList& arguments) {
    // The program name, then the command's own options and arguments.
    return QStringList{arguments.first()} + arguments.mid(2);
}

// Gets an end point from --end and --balance or from the last line, sorts the other flows by date
// and hands their Julian days and amounts to RateSolver. It prints either the unrounded rate with
// its validity or the stored-style text.
int rate(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the yearly rate at which dated amounts grew into a balance, as Tamarindledger "
        "stores it (\"10.01\", or \"--\" when there is none). Reads \"date,amount\" lines; "
        "without --end and --balance the last line is the end date and the balance."));
    parser.addHelpOption();
    const QCommandLineOption end(QStringLiteral("end"), QStringLiteral("The end date (YYYY-MM-DD)."),
                                 QStringLiteral("DATE"));
    const QCommandLineOption balance(QStringLiteral("balance"),
                                     QStringLiteral("The balance on the end date."),
                                     QStringLiteral("AMOUNT"));
    const QCommandLineOption raw(QStringLiteral("raw"),
                                 QStringLiteral("Print the unrounded rate and valid or invalid."));
    parser.addOptions({end, balance, raw});
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The cash flows; - or none reads standard input."),
                                 QStringLiteral("[FILE]"));
    // When readOptions yields a status, such as after --help or a parse error, the command ends
    // with it before any input is read.
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    if (parser.positionalArguments().size() > 1)
        return complain(QStringLiteral("rate reads one file at most"));
    // Both or neither: --end alone leaves no balance and --balance alone no date, so either is
    // refused before the input is opened.
    if (parser.isSet(end) != parser.isSet(balance))
        return complain(QStringLiteral("--end and --balance go together"));

    const QString path = parser.positionalArguments().value(0, QStringLiteral("-"));
    QFile file;
    // The comma expression sets the file name before opening, so one condition and one error
    // message cover both standard input and a named file.
    if (path == QLatin1String("-") ? !file.open(stdin, QIODevice::ReadOnly | QIODevice::Text)
                                   : (file.setFileName(path), !file.open(QIODevice::ReadOnly | QIODevice::Text)))
        return refuse(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QTextStream in(&file);
    RateInput input = readCashFlows(in);
    if (!input.error.isEmpty())
        return refuse(input.error);

    CashFlow last;
    // With --end every line read is an amount. Without it the last line is the end point, so two
    // lines are the least: "2020-01-01,100" then "2021-01-01,110" give one amount and the end.
    if (parser.isSet(end)) {
        last.date = strictDate(parser.value(end));
        const std::optional<Money> amount = Money::parse(parser.value(balance));
        if (!last.date.isValid() || !amount)
            return refuse(QStringLiteral("--end takes a date YYYY-MM-DD and --balance an amount"));
        last.amount = *amount;
    } else {
        if (input.flows.size() < 2)
            return refuse(QStringLiteral("give at least one amount and, last, the end date and balance"));
        last = input.flows.back();
        input.flows.pop_back();
    }
    // A stable sort keeps flows of the same date in their input order. Once sorted, the latest
    // amount is at the back, so the check below needs only one comparison; an amount on the end
    // date itself passes.
    std::stable_sort(input.flows.begin(), input.flows.end(),
                     [](const CashFlow& a, const CashFlow& b) { return a.date < b.date; });
    if (!input.flows.empty() && input.flows.back().date > last.date)
        return refuse(QStringLiteral("an amount is dated after the end date"));

    // Parallel vectors: days[i] and amounts[i] describe the same flow.
    std::vector<qint64> days;
    std::vector<Money> amounts;
    for (const CashFlow& flow : input.flows) {
        days.push_back(flow.date.toJulianDay());
        amounts.push_back(flow.amount);
    }
    RateSolver solver;
    const SolvedRate result = solver.calculateRate(last.date.toJulianDay(), last.amount, days, amounts);
    // Seven significant digits, e.g. "0.1000523 valid".
    if (parser.isSet(raw))
        out() << QString::number(double(result.rate), 'g', 7) << (result.valid ? " valid" : " invalid") << Qt::endl;
    else
        out() << formatRate(solverRateText(result)) << Qt::endl;
    return 0;
}

// Entries whose balance less investment is beyond what an amount holds get
// no rate; the user learns which.
void reportUnusableAmounts(Database& db, const std::vector<int>& keys) {
    // Only reads: for each account, every entry in date order is tested with netBalance. An entry
    // whose balance less investment does not fit is named on standard error by account name and
    // date.
    for (int key : keys) {
        QSqlQuery q = db.query(QStringLiteral("SELECT A.ACCT_NM, R.DT, R.PRNCPL, R.BLNCE FROM RATE AS R "
                                              "JOIN ACCOUNT AS A USING (ACCT_KY) WHERE R.ACCT_KY = ? ORDER BY R.DT"),
                               {key});
        while (q.next()) {
            const std::optional<Money> investment = Money::fromSql(q.value(2));
            const std::optional<Money> balance = Money::fromSql(q.value(3));
            if (!AccountRates::netBalance(balance, investment))
                QTextStream(stderr) << QStringLiteral("%1, %2: the balance %3 less the investment %4 is beyond what an "
                                                      "amount can hold; its rates are --\n")
                                           .arg(q.value(0).toString(), q.value(1).toString(),
                                                balance->toPlainString(), investment->toPlainString());
        }
    }
}

// Finds the home and its data file and takes the home's lock. It collects one account by its name
// key, or all in key order, and warns of unusable amounts. For a whole-file run it takes a
// snapshot, then refreshes every account's rates in one transaction and prints the count.
int recalc(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Clears and recomputes every rate of one or all accounts in a home's data file, in one "
        "transaction, and prints how many entries changed."));
    parser.addHelpOption();
    const QCommandLineOption account(QStringLiteral("account"),
                                     QStringLiteral("Only the account of this name."),
                                     QStringLiteral("NAME"));
    addHomeOptions(parser);
    parser.addOption(account);
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    // failure starts as BadUsage and homeWithDataFile may set another status, which is returned
    // when no home is found.
    const std::optional<HomePaths> found = homeWithDataFile(parser, HomeOption, failure, "recalc");
    if (!found)
        return failure;
    const HomePaths& paths = *found;
    // instance holds the lock until the function returns; holdHome yields a refusal text when the
    // home cannot be held.
    SingleInstance instance(paths.lockFile());
    if (const std::optional<QString> refusal = holdHome(instance, paths))
        return refuse(*refusal);
    try {
        std::unique_ptr<Database> db = openHomeData(parser, paths);
        std::vector<int> keys;
        // The given name is matched through accountNameKey against ACCT_NM_KEY, the same key under
        // which account names are stored.
        QSqlQuery q = parser.isSet(account)
                          ? db->query(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM_KEY = ?"),
                                      {accountNameKey(parser.value(account))})
                          : db->query(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT ORDER BY ACCT_KY"));
        while (q.next())
            keys.push_back(q.value(0).toInt());
        // Drops the finished query before the writes that follow run on the same database.
        q = QSqlQuery();
        if (parser.isSet(account) && keys.empty())
            return refuse(QStringLiteral("there is no account named \"%1\"").arg(parser.value(account)));

        reportUnusableAmounts(*db, keys);
        // Only a recompute of every account is snapshotted, and the snapshot is taken before the
        // transaction opens.
        if (!parser.isSet(account))
            Snapshots::take(*db, QStringLiteral("recompute"));
        const ErrorLog log(paths.errorLog(), [] { return QDate::currentDate(); });
        AccountRates rates(*db, log);
        int changed = 0;
        // commit is reached only when every account refreshed without a DbError; only then is the
        // count printed and 0 returned.
        Transaction transaction(*db);
        for (int key : keys)
            changed += rates.refreshRates(key);
        transaction.commit();
        // "1 entry changed", "3 entries changed".
        out() << changed << (changed == 1 ? " entry changed" : " entries changed") << Qt::endl;
        return 0;
    } catch (const DbError& e) {
        return refuse(QStringLiteral("%1: %2").arg(paths.dataFile(), failureText(e)));
    }
}

// Unlike recalc, it takes no home lock and opens with openHomeDataUnchecked. The report goes to
// standard output, and any finding exits with 1.
int check(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Checks a home's data file: its integrity, its relations, its schema and whether every stored "
        "rate equals its recomputation. Changes nothing. Exits with 1 when it finds anything."));
    parser.addHelpOption();
    addHomeOptions(parser);
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "check");
    if (!paths)
        return failure;
    try {
        std::unique_ptr<Database> db = openHomeDataUnchecked(parser, *paths);
        const ErrorLog log(paths->errorLog(), [] { return QDate::currentDate(); });
        const FileCheck result = checkDataFile(*db, log);
        out() << result.report() << Qt::endl;
        return result.findings.isEmpty() ? 0 : 1;
    } catch (const DbError& e) {
        // A file that cannot be checked also exits with 1, reported on standard output like a
        // finding.
        out() << QStringLiteral("The data file cannot be checked: %1").arg(failureText(e)) << Qt::endl;
        return 1;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // Called first, before any argument or file is read.
    keepSecretsOutOfCoreDumps();
    // Every file the companion makes (the error log) is the user's alone.
    umask(077);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tamarindledger-cli"));
    const QStringList arguments = QCoreApplication::arguments();
    // With no command, value(1) yields an empty string, which matches no command and falls through
    // to the usage on standard error.
    const QString command = arguments.value(1);
    if (command == QLatin1String("rate"))
        return written(rate(commandArguments(arguments)));
    if (command == QLatin1String("recalc"))
        return summarised(recalc(commandArguments(arguments)));
    if (command == QLatin1String("check"))
        return written(check(commandArguments(arguments)));
    if (command == QLatin1String("accounts"))
        return written(listAccounts(commandArguments(arguments)));
    if (command == QLatin1String("entries"))
        return written(listEntries(commandArguments(arguments)));
    if (command == QLatin1String("returns"))
        return written(accountReturns(commandArguments(arguments)));
    if (command == QLatin1String("import-index"))
        return summarised(importIndex(commandArguments(arguments)));
    if (command == QLatin1String("indexes"))
        return written(listIndexes(commandArguments(arguments)));
    if (command == QLatin1String("import"))
        return summarised(importEntries(commandArguments(arguments)));
    if (command == QLatin1String("export"))
        return written(exportEntries(commandArguments(arguments)));
    if (command == QLatin1String("backup"))
        return summarised(backupDataFile(commandArguments(arguments)));
    if (command == QLatin1String("compact"))
        return summarised(compactDataFile(commandArguments(arguments)));
    if (command == QLatin1String("snapshots"))
        return written(listSnapshots(commandArguments(arguments)));
    if (command == QLatin1String("restore"))
        return summarised(restoreSnapshot(commandArguments(arguments)));
    if (command == QLatin1String("encrypt"))
        return summarised(encryptDataFile(commandArguments(arguments)));
    if (command == QLatin1String("decrypt"))
        return summarised(decryptDataFile(commandArguments(arguments)));
    if (command == QLatin1String("new-recovery-key"))
        return summarised(newRecoveryKey(commandArguments(arguments)));
    const QString usage = QStringLiteral(
        "Usage: tamarindledger-cli rate [--end DATE --balance AMOUNT] [--raw] [FILE]\n"
        "       tamarindledger-cli recalc --home DIR [--account NAME]\n"
        "       tamarindledger-cli check --home DIR\n"
        "       tamarindledger-cli accounts --home DIR [--json]\n"
        "       tamarindledger-cli entries --home DIR --account NAME [--json]\n"
        "       tamarindledger-cli returns --home DIR --account NAME [--benchmark-rate P | --benchmark NAME] [--json]\n"
        "       tamarindledger-cli import-index --home DIR --name NAME FILE\n"
        "       tamarindledger-cli indexes --home DIR\n"
        "       tamarindledger-cli import --home DIR --account NAME [--create] [--dry-run] [--replace|--skip]\n"
        "                                 [--date-format FORM] [--decimal C] [--profile NAME] [--progress] FILE\n"
        "       tamarindledger-cli export --home DIR --account NAME [--format csv|journal] [--output FILE]\n"
        "       tamarindledger-cli backup --home DIR --output FILE\n"
        "       tamarindledger-cli compact --home DIR\n"
        "       tamarindledger-cli snapshots --home DIR\n"
        "       tamarindledger-cli restore --home DIR SNAPSHOT\n"
        "       tamarindledger-cli encrypt --home DIR [--user NAME]\n"
        "       tamarindledger-cli decrypt --home DIR --output FILE\n"
        "       tamarindledger-cli new-recovery-key --home DIR\n"
        "A command on an encrypted data file asks for its password on the terminal, or reads it with\n"
        "--password-stdin or --password-file FILE; never from the command line.\n"
        "Each command explains itself with --help. Exit status: 0 done, 1 a finding or refused input, 2 usage.\n");
    // --version and --help are recognised only in the command position, after every command name
    // has been tried.
    if (command == QLatin1String("--version")) {
        out() << "tamarindledger-cli " << programVersion() << Qt::endl;
        return written(Done);
    }
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        out() << usage;
        return 0;
    }
    // An unknown command writes the usage to standard error and exits with BadUsage, the usage
    // exit status the text gives.
    QTextStream(stderr) << usage;
    return BadUsage;
}
