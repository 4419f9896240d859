/*
 * Carries out the returns command and two commands on the benchmark indexes kept in the data file.
 * accountReturns opens the data file read-only, works out the account's money-weighted,
 * time-weighted and yearly returns with Returns::of, and replays the same entry rows against a
 * fixed rate or a kept index with replayBenchmark. It prints the results as text or, with --json,
 * as an indented JSON object. importIndex takes the home's lock and reads the whole CSV before it
 * opens the database, so a file with any unreadable line leaves the data file untouched.
 * listIndexes only reads. Each command sends a DbError to databaseFailure.
 */
#include "ReturnsCommands.h"

#include "CommandParts.h"
#include "core/program/SingleInstance.h"
#include "Console.h"
#include "core/accounts/AccountEntries.h"
#include "core/money/Dates.h"
#include "core/returns/BenchmarkChoice.h"
#include "core/returns/BenchmarkIndexes.h"
#include "core/returns/Returns.h"
#include "core/storage/DataFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Fractions become percent, so 0.042 gives 4.2. A missing figure becomes JSON null rather than
// being left out, so both keys are present in every figure object.
QJsonValue jsonPercent(const std::optional<double>& fraction) {
    return fraction ? QJsonValue(*fraction * 100) : QJsonValue(QJsonValue::Null);
}

QJsonObject jsonFigure(const Returns::Figure& figure) {
    QJsonObject object{{QStringLiteral("cumulative"), jsonPercent(figure.cumulative)},
                       {QStringLiteral("annualised"), jsonPercent(figure.annualised)}};
    // The from and to dates are written only when toDay is not zero. They are converted from
    // Julian day numbers to ISO text, and reason is added only when it has text.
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
    // The default "5" means value() always yields a rate, while isSet stays false when the option
    // is not typed. That lets the check below tell an explicit rate from the default.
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
    // The rate is checked before the conflict between the two benchmark options, so unreadable
    // text is refused even when --benchmark is also given. The range excludes -100 and includes
    // 1000: 1000 passes, 1000.5 does not.
    const double ratePercent = parser.value(benchmarkRate).toDouble(&isNumber);
    if (!isNumber || ratePercent <= -100 || ratePercent > 1000)
        return refuse(QStringLiteral("--benchmark-rate takes a yearly rate in percent above -100 and up to 1000, "
                                     "such as 5 or 4.5"));
    if (parser.isSet(benchmarkRate) && parser.isSet(benchmarkIndex))
        return complain(QStringLiteral("give --benchmark-rate or --benchmark, not both"));
    // The rate is kept as a fraction, so 4.5 gives 0.045. indexName is empty unless --benchmark
    // was given, and an empty name is what makes the JSON include the fixed rate below.
    const BenchmarkChoice choice{ratePercent / 100, parser.value(benchmarkIndex)};
    try {
        std::unique_ptr<Database> db = openHomeDataToRead(parser, *paths);
        const std::optional<int> key = accountKey(*db, parser.value(AccountOption));
        if (!key)
            return noAccount(parser.value(AccountOption));
        // The index name is checked against those kept before any return is worked out, so an
        // unknown name stops the command with its own message.
        if (!choice.indexName.isEmpty() && !BenchmarkIndexes::names(*db).contains(choice.indexName))
            return refuse(QStringLiteral("no index is kept under the name \"%1\"; import-index keeps one")
                              .arg(choice.indexName));
        // The same entry rows feed both the returns and the benchmark replay, so both are worked
        // out from one read of the account.
        const AccountEntries entries(*db, *key);
        const Returns::AccountReturns returns = Returns::of(entries.rows());
        const BenchmarkReplay benchmark = replayBenchmark(*db, entries.rows(), choice);

        if (parser.isSet(JsonOption)) {
            QJsonArray years;
            for (const Returns::Year& year : returns.years) {
                QJsonObject object = jsonFigure(year.figure);
                object.insert(QStringLiteral("year"), year.year);
                // Each year repeats its cumulative figure under time_weighted, beside the fields
                // jsonFigure writes.
                object.insert(QStringLiteral("time_weighted"), jsonPercent(year.figure.cumulative));
                years.append(object);
            }
            QJsonObject result{{QStringLiteral("money_weighted"), jsonFigure(returns.moneyWeighted)},
                               {QStringLiteral("time_weighted"), jsonFigure(returns.timeWeighted)},
                               {QStringLiteral("years"), years}};
            // The fixed rate is included only when no index was chosen, in percent as typed. With
            // no replayed points the problem text is written. Otherwise balance and difference
            // come from the last point, and difference is the account's balance minus the
            // benchmark's, so it is positive when the account holds more.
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
        // The heading appears only when there are years, so an account without any shows just the
        // two overall lines and the benchmark.
        if (!returns.years.empty())
            out() << "Year\tFrom\tTo\tTime-weighted\n";
        // A year with no cumulative figure shows its reason in the last column instead of a
        // percentage.
        for (const Returns::Year& year : returns.years)
            out() << year.year << '\t' << shortDateText(QDate::fromJulianDay(year.figure.fromDay)) << '\t'
                  << shortDateText(QDate::fromJulianDay(year.figure.toDay)) << '\t'
                  << (year.figure.cumulative ? Returns::percentText(*year.figure.cumulative) : year.figure.reason) << '\n';
        // With no replayed points the benchmark line shows the problem. Otherwise Benchmark::line
        // formats the latest point under the benchmark's name.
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
    // The name is trimmed before nameRefusal checks it and before it is saved, so surrounding
    // spaces never become part of a kept name.
    const QString name = parser.value(nameOption).trimmed();
    if (const QString refusal = BenchmarkIndexes::nameRefusal(name); !refusal.isEmpty())
        return refuse(refusal);
    // The lock is taken before the CSV is read and lasts until the function returns, through the
    // save.
    SingleInstance instance(paths->lockFile());
    if (const std::optional<QString> refusal = holdHome(instance, *paths))
        return refuse(*refusal);
    const QString path = parser.positionalArguments().constFirst();
    const BenchmarkIndexes::ReadLevels read = BenchmarkIndexes::readLevels(CsvTable::open(path));
    if (!read.problems.empty()) {
        QStringList lines;
        for (const LineProblem& problem : read.problems)
            lines << (problem.line > 0 ? QStringLiteral("line %1: %2").arg(problem.line).arg(problem.reason)
                                       : problem.reason);
        return refuse(QStringLiteral("nothing was imported from %1:\n%2").arg(path, lines.join(QLatin1Char('\n'))));
    }
    // The database is opened only after a read with no problems, so an import that fails on the
    // CSV never touches the data file.
    try {
        std::unique_ptr<Database> db = openHomeData(parser, *paths);
        BenchmarkIndexes::save(*db, name, read.levels);
        // The count is that of the levels read, as in "250 levels of World kept.".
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
    // The file is opened read-only and no lock is taken. For each kept name its levels are loaded,
    // and the days of the first and last level are printed as short dates beside the count.
    try {
        std::unique_ptr<Database> db = openHomeDataToRead(parser, *paths);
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
