#include "EntryCommands.h"

#include "Console.h"
#include "core/accounts/AccountRegistry.h"
#include "core/exchange/EntryExport.h"
#include "core/exchange/EntryImport.h"
#include "core/exchange/ImportProfiles.h"
#include "core/exchange/ImportFile.h"
#include "core/exchange/ImportUndo.h"
#include "core/program/DatabaseFailure.h"
#include "core/program/ErrorLog.h"
#include "core/program/SingleInstance.h"
#include "core/program/WholeFile.h"
#include "core/returns/BenchmarkChoice.h"
#include "core/returns/BenchmarkIndexes.h"
#include "core/returns/Returns.h"
#include "core/money/Dates.h"
#include "core/storage/DataFile.h"
#include "core/storage/NameKey.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSqlQuery>

#include <stdexcept>

namespace {

const QCommandLineOption HomeOption(QStringLiteral("home"), QStringLiteral("The program's home."), QStringLiteral("DIR"));
const QCommandLineOption AccountOption(QStringLiteral("account"), QStringLiteral("The account's name."),
                                       QStringLiteral("NAME"));
const QCommandLineOption JsonOption(QStringLiteral("json"), QStringLiteral("Print JSON for scripts."));

void describe(QCommandLineParser& parser, const QString& description) {
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addOption(HomeOption);
}

// The key of the named account; nullopt when there is none.
std::optional<int> accountKey(Database& db, const QString& name) {
    const QVariant key = db.scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM_KEY = ? AND ACCT_NM <> ?"),
                                   {accountNameKey(name), AccountRegistry::Placeholder});
    return key.isNull() ? std::nullopt : std::optional(key.toInt());
}

int noAccount(const QString& name) { return refuse(QStringLiteral("there is no account named \"%1\"").arg(name)); }

// The words the window uses, and the engine's own text for whoever scripts it.
int databaseFailure(const HomePaths& paths, const DbError& e) {
    const FailureInWords words = inWords(e, paths.dataFile());
    return refuse(QStringLiteral("%1. %2 (%3, error %4)").arg(words.reason, words.remedy, e.text()).arg(e.code()));
}

QJsonValue jsonAmount(const std::optional<Money>& amount) {
    return amount ? QJsonValue(EntryExport::plainAmount(amount)) : QJsonValue(QJsonValue::Null);
}

// A listing prints either as JSON for scripts or as tab-separated lines for people.
void printListing(bool asJson, const QJsonArray& rows, const QStringList& lines) {
    if (asJson)
        out() << QJsonDocument(rows).toJson(QJsonDocument::Indented);
    else
        out() << lines.join(QLatin1Char('\n')) << Qt::endl;
}

int undoLastImport(const HomePaths& paths, const QString& name) {
    SingleInstance instance(paths.lockFile());
    if (const std::optional<QString> refusal = instance.acquire())
        return refuse(*refusal);
    try {
        std::unique_ptr<Database> db = DataFile::open(paths.dataFile());
        const std::optional<int> key = accountKey(*db, name);
        if (!key)
            return noAccount(name);
        const std::optional<ImportUndo::Offer> offer = ImportUndo::offer(*db, *key);
        const ErrorLog log(paths.errorLog(), [] { return QDate::currentDate(); });
        if (!offer || !ImportUndo::undo(*db, log, *key))
            return refuse(QStringLiteral("there is no import into \"%1\" to undo, or its entries changed since").arg(name));
        out() << QStringLiteral("The last import is undone. %1 Those it added are removed, those it replaced are put "
                                "back, and the rates recomputed.")
                     .arg(offer->told())
              << Qt::endl;
        return Done;
    } catch (const DbError& e) {
        return databaseFailure(paths, e);
    }
}

} // namespace

int listAccounts(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser, QStringLiteral("Lists the accounts: name, currency, latest balance and its date, its start "
                                    "rate, and whether the account counts in the net balance."));
    parser.addOption(JsonOption);
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "accounts");
    if (!paths)
        return failure;
    try {
        std::unique_ptr<Database> db = DataFile::open(paths->dataFile());
        QSqlQuery q = db->query(QStringLiteral(
            "SELECT A.ACCT_NM, A.CRRNCY_CD, R.BLNCE, R.DT, R.RT, A.NETBLNCE_FLG FROM ACCOUNT AS A "
            "LEFT JOIN Q_LatestAcctBlnce AS L ON L.ACCT_KY = A.ACCT_KY "
            "LEFT JOIN RATE AS R ON R.ACCT_KY = L.ACCT_KY AND R.DT = L.MaxOfDT "
            "WHERE A.ACCT_NM <> ? ORDER BY A.ACCT_NM_KEY"),
            {AccountRegistry::Placeholder});
        QJsonArray rows;
        QStringList lines{QStringLiteral("Account\tCurrency\tBalance\tDate\tRate\tNet balance")};
        while (q.next()) {
            const std::optional<Money> balance = Money::fromSql(q.value(2));
            const bool marked = q.value(5).toInt() == -1;
            rows.append(QJsonObject{{QStringLiteral("name"), q.value(0).toString()},
                                    {QStringLiteral("currency"), q.value(1).toString()},
                                    {QStringLiteral("balance"), jsonAmount(balance)},
                                    {QStringLiteral("date"), q.value(3).isNull() ? QJsonValue() : q.value(3).toString()},
                                    {QStringLiteral("rate"), q.value(4).isNull() ? QJsonValue() : q.value(4).toString()},
                                    {QStringLiteral("netBalance"), marked}});
            lines << QStringList{q.value(0).toString(), q.value(1).toString(), EntryExport::plainAmount(balance),
                                 q.value(3).toString(), q.value(4).toString(),
                                 marked ? QStringLiteral("yes") : QStringLiteral("no")}
                         .join(QLatin1Char('\t'));
        }
        printListing(parser.isSet(JsonOption), rows, lines);
        return Done;
    } catch (const DbError& e) {
        return databaseFailure(*paths, e);
    }
}

int listEntries(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser, QStringLiteral("Lists an account's entries with their stored rates, oldest first."));
    parser.addOptions({AccountOption, JsonOption});
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "entries");
    if (!paths)
        return failure;
    if (!parser.isSet(AccountOption))
        return complain(QStringLiteral("entries needs --account NAME"));
    try {
        std::unique_ptr<Database> db = DataFile::open(paths->dataFile());
        const std::optional<int> key = accountKey(*db, parser.value(AccountOption));
        if (!key)
            return noAccount(parser.value(AccountOption));
        QJsonArray rows;
        QStringList lines{QStringLiteral("Date\tInvestment\tBalance\tStart rate\tPeriod rate\tChecked\tComment")};
        for (const EntryExport::Entry& e : EntryExport::entries(*db, *key)) {
            rows.append(QJsonObject{{QStringLiteral("date"), e.date},
                                    {QStringLiteral("investment"), jsonAmount(e.investment)},
                                    {QStringLiteral("balance"), jsonAmount(e.balance)},
                                    {QStringLiteral("startRate"), e.startRate.isEmpty() ? QJsonValue() : e.startRate},
                                    {QStringLiteral("periodRate"), e.periodRate.isEmpty() ? QJsonValue() : e.periodRate},
                                    {QStringLiteral("checked"), e.checked},
                                    {QStringLiteral("comment"), e.comment}});
            lines << QStringList{e.date, EntryExport::plainAmount(e.investment), EntryExport::plainAmount(e.balance),
                                 e.startRate, e.periodRate, e.checked ? QStringLiteral("x") : QString(),
                                 e.comment.simplified()}
                         .join(QLatin1Char('\t'));
        }
        printListing(parser.isSet(JsonOption), rows, lines);
        return Done;
    } catch (const DbError& e) {
        return databaseFailure(*paths, e);
    }
}

namespace {

QJsonValue jsonPercent(const std::optional<double>& fraction) {
    return fraction ? QJsonValue(*fraction * 100) : QJsonValue(QJsonValue::Null);
}

QJsonObject jsonFigure(const Returns::Figure& figure) {
    QJsonObject object{{QStringLiteral("cumulative"), jsonPercent(figure.cumulative)},
                       {QStringLiteral("annualised"), jsonPercent(figure.annualised)}};
    if (figure.toDay != 0) {
        object.insert(QStringLiteral("from"), QDate::fromJulianDay(figure.fromDay).toString(Qt::ISODate));
        object.insert(QStringLiteral("to"), QDate::fromJulianDay(figure.toDay).toString(Qt::ISODate));
    }
    if (!figure.reason.isEmpty())
        object.insert(QStringLiteral("reason"), figure.reason);
    return object;
}

} // namespace

int accountReturns(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser, QStringLiteral(
        "Prints an account's returns.\n"
        "Money-weighted: the yearly rate that grows every investment, from its own date, into the latest balance.\n"
        "Time-weighted: how the money grew, whatever was put in or taken out when. Sub-periods run between "
        "consecutive balances, the first from the first entry. A sub-period's return is the money-weighted rate "
        "over it, taken as (1 + r)^(days / 365.25) - 1; flows on its closing date are in that balance. The "
        "time-weighted return is the product of (1 + each sub-period's return), minus 1.\n"
        "A yearly figure is (1 + cumulative)^(365.25 / days) - 1, given only for a year or more. The return of a "
        "year chains the sub-periods that close in it, over the span they cover. A sub-period without a return "
        "stops the chain, and the reason is told.\n"
        "Benchmark: the account's own flows grown at a fixed yearly rate to the latest balance, or put in an index "
        "kept with import-index (units bought at each flow's date at the last level on or before it)."));
    const QCommandLineOption benchmarkRate(QStringLiteral("benchmark-rate"),
                                           QStringLiteral("The benchmark's yearly rate in percent (5 unless given)."),
                                           QStringLiteral("P"), QStringLiteral("5"));
    const QCommandLineOption benchmarkIndex(QStringLiteral("benchmark"),
                                            QStringLiteral("Compare with the index kept under NAME instead."),
                                            QStringLiteral("NAME"));
    parser.addOptions({AccountOption, benchmarkRate, benchmarkIndex, JsonOption});
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "returns");
    if (!paths)
        return failure;
    if (!parser.isSet(AccountOption))
        return complain(QStringLiteral("returns needs --account NAME"));
    bool isNumber = false;
    const double ratePercent = parser.value(benchmarkRate).toDouble(&isNumber);
    if (!isNumber || ratePercent <= -100 || ratePercent > 1000)
        return refuse(QStringLiteral("--benchmark-rate takes a yearly rate in percent above -100 and up to 1000, "
                                     "such as 5 or 4.5"));
    if (parser.isSet(benchmarkRate) && parser.isSet(benchmarkIndex))
        return complain(QStringLiteral("give --benchmark-rate or --benchmark, not both"));
    const BenchmarkChoice choice{ratePercent / 100, parser.value(benchmarkIndex)};
    try {
        std::unique_ptr<Database> db = DataFile::open(paths->dataFile());
        const std::optional<int> key = accountKey(*db, parser.value(AccountOption));
        if (!key)
            return noAccount(parser.value(AccountOption));
        if (!choice.indexName.isEmpty() && !BenchmarkIndexes::names(*db).contains(choice.indexName))
            return refuse(QStringLiteral("no index is kept under the name \"%1\"; import-index keeps one")
                              .arg(choice.indexName));
        const AccountEntries entries(*db, *key);
        const Returns::AccountReturns returns = Returns::of(entries.rows());
        const BenchmarkReplay benchmark = replayBenchmark(*db, entries.rows(), choice);

        if (parser.isSet(JsonOption)) {
            QJsonArray years;
            for (const Returns::Year& year : returns.years) {
                QJsonObject object = jsonFigure(year.figure);
                object.insert(QStringLiteral("year"), year.year);
                object.insert(QStringLiteral("time_weighted"), jsonPercent(year.figure.cumulative));
                years.append(object);
            }
            QJsonObject result{{QStringLiteral("money_weighted"), jsonFigure(returns.moneyWeighted)},
                               {QStringLiteral("time_weighted"), jsonFigure(returns.timeWeighted)},
                               {QStringLiteral("years"), years}};
            QJsonObject compared{{QStringLiteral("name"), benchmark.name}};
            if (choice.indexName.isEmpty())
                compared.insert(QStringLiteral("rate"), ratePercent);
            if (benchmark.points.empty()) {
                compared.insert(QStringLiteral("problem"), benchmark.problem);
            } else {
                const Benchmark::Point& latest = benchmark.points.back();
                compared.insert(QStringLiteral("balance"), jsonAmount(latest.benchmark));
                compared.insert(QStringLiteral("difference"), jsonAmount(latest.balance - latest.benchmark));
            }
            result.insert(QStringLiteral("benchmark"), compared);
            out() << QJsonDocument(result).toJson(QJsonDocument::Indented);
            return Done;
        }
        out() << "Money-weighted: " << Returns::figureText(returns.moneyWeighted) << '\n'
              << "Time-weighted: " << Returns::figureText(returns.timeWeighted) << '\n';
        if (!returns.years.empty())
            out() << "Year\tFrom\tTo\tTime-weighted\n";
        for (const Returns::Year& year : returns.years)
            out() << year.year << '\t' << shortDateText(QDate::fromJulianDay(year.figure.fromDay)) << '\t'
                  << shortDateText(QDate::fromJulianDay(year.figure.toDay)) << '\t'
                  << (year.figure.cumulative ? Returns::percentText(*year.figure.cumulative) : year.figure.reason) << '\n';
        out() << (benchmark.points.empty() ? QStringLiteral("Benchmark %1: %2").arg(benchmark.name, benchmark.problem)
                                           : Benchmark::line(benchmark.points.back(), benchmark.name))
              << '\n';
        out().flush();
        return Done;
    } catch (const DbError& e) {
        return databaseFailure(*paths, e);
    }
}

int importIndex(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser, QStringLiteral(
        "Keeps an index in the data file to compare accounts with (returns --benchmark NAME): a CSV file of a date "
        "and a level a line, the date in ISO form or the short form of the locale, the level above 0. A first line "
        "that is no date is a heading. Levels kept under the name before are replaced. A line that cannot be read "
        "stops the import, and nothing is kept."));
    const QCommandLineOption nameOption(QStringLiteral("name"), QStringLiteral("The index's name."),
                                        QStringLiteral("NAME"));
    parser.addOptions({nameOption});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The CSV file of dates and levels."));
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "import-index");
    if (!paths)
        return failure;
    if (parser.positionalArguments().size() != 1 || !parser.isSet(nameOption))
        return complain(QStringLiteral("import-index needs --name NAME and one FILE"));
    const QString name = parser.value(nameOption).trimmed();
    if (const QString refusal = BenchmarkIndexes::nameRefusal(name); !refusal.isEmpty())
        return refuse(refusal);
    const QString path = parser.positionalArguments().constFirst();
    const BenchmarkIndexes::ReadLevels read = BenchmarkIndexes::readLevels(CsvTable::open(path));
    if (!read.problems.empty()) {
        QStringList lines;
        for (const LineProblem& problem : read.problems)
            lines << (problem.line > 0 ? QStringLiteral("line %1: %2").arg(problem.line).arg(problem.reason)
                                       : problem.reason);
        return refuse(QStringLiteral("nothing was imported from %1:\n%2").arg(path, lines.join(QLatin1Char('\n'))));
    }
    try {
        std::unique_ptr<Database> db = DataFile::open(paths->dataFile());
        BenchmarkIndexes::save(*db, name, read.levels);
        out() << QStringLiteral("%1 levels of %2 kept.").arg(read.levels.size()).arg(name) << '\n';
        return Done;
    } catch (const DbError& e) {
        return databaseFailure(*paths, e);
    }
}

int listIndexes(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser, QStringLiteral("Lists the indexes kept to compare accounts with: name, first and last date, "
                                    "and how many levels."));
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "indexes");
    if (!paths)
        return failure;
    try {
        std::unique_ptr<Database> db = DataFile::open(paths->dataFile());
        for (const QString& name : BenchmarkIndexes::names(*db)) {
            const std::vector<Benchmark::IndexLevel> levels = BenchmarkIndexes::levels(*db, name);
            out() << name << '\t' << shortDateText(QDate::fromJulianDay(levels.front().day)) << '\t'
                  << shortDateText(QDate::fromJulianDay(levels.back().day)) << '\t' << levels.size() << '\n';
        }
        out().flush();
        return Done;
    } catch (const DbError& e) {
        return databaseFailure(*paths, e);
    }
}

int importEntries(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser, QStringLiteral(
        "Imports entries from a CSV file into an account, with the reader the program uses: it finds the encoding, "
        "the separator, a header line, the date form and the decimal separator, and the columns by their names. "
        "All entries land, with the account's rates recomputed, or none: a line that cannot be read stops the "
        "import, and so do entries that differ from the account's on their dates, unless --replace or --skip says "
        "what to do. Entries the account has as the file has them are left alone. The summary counts the new, "
        "same, changed and unreadable lines, and names the date form used."));
    const QCommandLineOption create(QStringLiteral("create"), QStringLiteral("Make the account when there is none."));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"), QStringLiteral("Tell what would be done; change nothing."));
    const QCommandLineOption replace(QStringLiteral("replace"),
                                     QStringLiteral("Replace entries that differ on dates the account has."));
    const QCommandLineOption skip(QStringLiteral("skip"), QStringLiteral("Keep the account's entries where they differ."));
    const QCommandLineOption dateForm(QStringLiteral("date-format"),
                                      QStringLiteral("iso, locale, day-first or month-first."), QStringLiteral("FORM"));
    const QCommandLineOption decimal(QStringLiteral("decimal"), QStringLiteral("The decimal separator: . or ,"),
                                     QStringLiteral("C"));
    const QCommandLineOption profileOption(QStringLiteral("profile"),
                                           QStringLiteral("Read the file as the account's import profile of this name "
                                                          "(saved in the program's import dialog) says."),
                                           QStringLiteral("NAME"));
    const QCommandLineOption undo(QStringLiteral("undo"),
                                  QStringLiteral("Undo the account's last import, while its entries are as it left them."));
    const QCommandLineOption progressOption(
        QStringLiteral("progress"),
        QStringLiteral("Show how far reading and recomputing have come on standard error, also when it is no terminal."));
    parser.addOptions({AccountOption, create, dryRun, replace, skip, dateForm, decimal, undo, profileOption, progressOption});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The CSV file."));
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "import");
    if (!paths)
        return failure;
    if (parser.isSet(undo)) {
        if (!parser.isSet(AccountOption) || !parser.positionalArguments().isEmpty())
            return complain(QStringLiteral("import --undo needs --account NAME and no FILE"));
        return undoLastImport(*paths, parser.value(AccountOption).trimmed());
    }
    if (!parser.isSet(AccountOption) || parser.positionalArguments().size() != 1)
        return complain(QStringLiteral("import needs --account NAME and one FILE"));
    if (parser.isSet(replace) && parser.isSet(skip))
        return complain(QStringLiteral("--replace and --skip exclude each other"));
    std::optional<ImportSettings::DateForm> form;
    if (parser.isSet(dateForm) && !(form = ImportSettings::dateFormNamed(parser.value(dateForm))))
        return complain(QStringLiteral("--date-format takes iso, locale, day-first or month-first"));
    if (parser.isSet(decimal) && parser.value(decimal) != QLatin1String(".") && parser.value(decimal) != QLatin1String(","))
        return complain(QStringLiteral("--decimal takes . or ,"));

    const QString path = parser.positionalArguments().first();
    ProgressLine progress(parser.isSet(progressOption) || standardErrorIsTerminal());
    CsvTable table = readImportFile(path, std::nullopt, progress.phase(QStringLiteral("Reading the file")));
    // A file that cannot be read as a whole says so before anything else.
    if (table.recordCount == 0 && !table.problems.empty() && table.problems.front().line == 0)
        return refuse(QStringLiteral("%1: %2").arg(path, table.problems.front().reason));
    ImportSettings settings =
        ImportSettings::guess(table, QLocale(), progress.phase(QStringLiteral("Reading the dates")));
    // What the command line says goes before a profile's and the guess.
    const auto given = [&](ImportSettings& s) {
        if (form)
            s.dateForm = *form;
        if (parser.isSet(decimal))
            s.decimal = parser.value(decimal) == QLatin1String(",") ? ImportSettings::Decimal::Comma
                                                                     : ImportSettings::Decimal::Point;
    };
    given(settings);
    if (!form && settings.datesAmbiguous && !parser.isSet(profileOption))
        return refuse(QStringLiteral("every date of the file reads both day first and month first; choose "
                                     "--date-format day-first or --date-format month-first"));

    SingleInstance instance(paths->lockFile());
    if (const std::optional<QString> refusal = instance.acquire())
        return refuse(*refusal);
    try {
        std::unique_ptr<Database> db = DataFile::open(paths->dataFile());
        // Blanks around a name are no part of it, as in the window.
        const QString name = parser.value(AccountOption).trimmed();
        if (name.isEmpty())
            return refuse(QStringLiteral("an account needs a name that is not blank"));
        std::optional<int> key = accountKey(*db, name);
        Transaction transaction(*db);
        if (!key && !parser.isSet(create))
            return refuse(QStringLiteral("there is no account named \"%1\"; --create makes it").arg(name));
        if (!key) {
            if (name == AccountRegistry::Placeholder)
                return refuse(QStringLiteral("\"%1\" cannot name an account").arg(name));
            db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY, CRRNCY_CD) VALUES (?, ?, 'USD')"),
                     {name, accountNameKey(name)});
            key = db->scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
        }
        if (parser.isSet(profileOption)) {
            const std::optional<ImportProfiles::Profile> profile =
                ImportProfiles::find(*db, *key, parser.value(profileOption));
            if (!profile)
                return refuse(QStringLiteral("\"%1\" has no import profile named \"%2\"")
                                  .arg(name, parser.value(profileOption)));
            table = readImportFile(path, profile->separator, progress.phase(QStringLiteral("Reading the file")));
            settings = profile->settings;
            given(settings);
            ImportProfiles::save(*db, *key, *profile); // proposed next time
        }
        ImportPlan plan = ImportPlan::make(table, settings, *db, *key, QLocale(),
                                                 progress.phase(QStringLiteral("Reading the entries")));
        const ExistingEntries changed = parser.isSet(replace) ? ExistingEntries::Replace : ExistingEntries::Skip;
        out() << QStringLiteral("Dates read as %1.").arg(ImportSettings::dateFormName(settings.dateForm)) << Qt::endl
              << plan.summary(changed) << Qt::endl;
        for (const LineProblem& p : plan.problems)
            QTextStream(stderr) << (p.line > 0 ? QStringLiteral("line %1: ").arg(p.line) : QString()) << p.reason << Qt::endl;
        if (!plan.problems.empty())
            return Refused;
        if (!plan.replacements.empty() && !parser.isSet(replace) && !parser.isSet(skip))
            return refuse(QStringLiteral("%1 of the entries differ from the account's on their dates: choose --replace "
                                         "or --skip")
                              .arg(plan.replacements.size()));
        if (parser.isSet(dryRun))
            return Done;
        const ErrorLog log(paths->errorLog(), [] { return QDate::currentDate(); });
        const int written =
            applyImport(*db, log, *key, std::move(plan), changed, progress.phase(QStringLiteral("Recomputing the rates")));
        transaction.commit();
        out() << written << (written == 1 ? " entry written" : " entries written") << Qt::endl;
        return Done;
    } catch (const DbError& e) {
        return databaseFailure(*paths, e);
    }
}

int exportEntries(const QStringList& arguments) {
    QCommandLineParser parser;
    describe(parser, QStringLiteral("Writes an account's entries as CSV (with the stored rates) or as a plain-text "
                                    "accounting journal, to standard output or a file."));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("csv (the default) or journal."),
                                    QStringLiteral("FORMAT"), QStringLiteral("csv"));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("The file to write."), QStringLiteral("FILE"));
    parser.addOptions({AccountOption, format, output});
    if (const std::optional<int> ended = readOptions(parser, arguments))
        return *ended;
    int failure = BadUsage;
    const std::optional<HomePaths> paths = homeWithDataFile(parser, HomeOption, failure, "export");
    if (!paths)
        return failure;
    if (!parser.isSet(AccountOption))
        return complain(QStringLiteral("export needs --account NAME"));
    const bool journal = parser.value(format) == QLatin1String("journal");
    if (!journal && parser.value(format) != QLatin1String("csv"))
        return complain(QStringLiteral("--format takes csv or journal"));
    if (parser.isSet(output))
        if (const QString refusal = paths->refusalToWrite(parser.value(output)); !refusal.isEmpty())
            return refuse(QStringLiteral("cannot write %1: %2").arg(parser.value(output), refusal));
    try {
        std::unique_ptr<Database> db = DataFile::open(paths->dataFile());
        const std::optional<int> key = accountKey(*db, parser.value(AccountOption));
        if (!key)
            return noAccount(parser.value(AccountOption));
        const QByteArray text = (journal ? EntryExport::journal(*db, *key) : EntryExport::csv(*db, *key)).toUtf8();
        if (!parser.isSet(output)) {
            out() << QString::fromUtf8(text);
            return Done;
        }
        QSaveFile file(parser.value(output));
        if (!openToWriteWhole(file) || file.write(text) != text.size() || !file.commit())
            return refuse(QStringLiteral("cannot write %1: %2").arg(parser.value(output), file.errorString()));
        return Done;
    } catch (const DbError& e) {
        return databaseFailure(*paths, e);
    } catch (const std::overflow_error&) {
        return refuse(QStringLiteral("a running total of the account is beyond what an amount can hold"));
    }
}
