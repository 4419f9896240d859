/*
 * Tests the returns computations: time-weighted and money-weighted rates from an account's dated
 * investments and balances, the yearly figures, the reasons given when a rate cannot be computed,
 * benchmark replays at a fixed rate or along an index, reading index levels from a CSV table, and
 * keeping indexes in the data file. Entries are built by the helpers below and passed to
 * Returns::of or the Benchmark functions. Figures are compared to within 1e-9, and the reason
 * texts are compared word for word in the given locale.
 */
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/returns/BenchmarkChoice.h"
#include "core/returns/BenchmarkIndexes.h"
#include "core/returns/Returns.h"
#include "core/storage/DataFile.h"

#include <QTest>

namespace {

// An entry: "2021-01-01", then the investment and the balance ("" for none).
RateEntry entry(const char* date, const char* investment, const char* balance) {
    // The day is a Julian day number, the same measure that day() gives, so expected spans and
    // index levels compare directly against it.
    RateEntry e;
    e.day = QDate::fromString(QLatin1String(date), Qt::ISODate).toJulianDay();
    // An empty string, whose first character is the terminating zero, leaves the investment or
    // balance unset.
    if (*investment)
        e.investment = Money::parse(QLatin1String(investment));
    if (*balance)
        e.balance = Money::parse(QLatin1String(balance));
    return e;
}

qint64 day(const char* date) { return QDate::fromString(QLatin1String(date), Qt::ISODate).toJulianDay(); }

// A figure to the precision of the computation, or none.
void compareFigure(const std::optional<double>& actual, const std::optional<double>& expected, const char* what) {
    // A failed check returns from this helper, so the value in actual is dereferenced below only
    // when both figures hold one.
    QVERIFY2(actual.has_value() == expected.has_value(), what);
    // An absolute tolerance is used, and 17 significant digits are printed so that a mismatch
    // shows the full doubles.
    if (expected)
        QVERIFY2(std::abs(*actual - *expected) < 1e-9, qPrintable(QStringLiteral("%1: %2 instead of %3")
                                                                     .arg(QLatin1String(what))
                                                                     .arg(*actual, 0, 'g', 17)
                                                                     .arg(*expected, 0, 'g', 17)));
}

using Entries = std::vector<RateEntry>;
using Figure = std::optional<double>;
using YearFigures = QList<std::pair<int, Figure>>;

} // namespace

// These declarations let QTest::addColumn and QFETCH carry the custom column types.
Q_DECLARE_METATYPE(Entries)
Q_DECLARE_METATYPE(Figure)
Q_DECLARE_METATYPE(YearFigures)

class TestReturns : public QObject {
    Q_OBJECT
private slots:
    void workedAccounts_data();
    void workedAccounts();
    void undefinedPeriodsStopTheChain();
    void withoutLaterFlowsTimeWeightedIsMoneyWeighted();
    void benchmarkReplaysTheFlows();
    void benchmarkAlongAnIndex();
    void indexLevelsFromAFile_data();
    void indexLevelsFromAFile();
    void indexesAreKeptInTheFile();
};

// Figures computed by hand, by an independent bisection of the same equations.
void TestReturns::workedAccounts_data() {
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<Figure>("twrCumulative");
    QTest::addColumn<Figure>("twrAnnualised");
    QTest::addColumn<Figure>("mwrAnnualised");
    QTest::addColumn<YearFigures>("years");
    // 1000 grows to 1100 over 366 days (2020 is a leap year): 1.1^(365.25/366) - 1 = 0.099785.
    // With a single flow, the money-weighted rate equals the time-weighted one. The yearly figure
    // goes to the year of the closing balance.
    QTest::newRow("one sub-period")
        << Entries{entry("2020-01-01", "1000", ""), entry("2021-01-01", "", "1100")} << Figure(0.1)
        << Figure(0.09978518245839707) << Figure(0.09978518245839707) << YearFigures{{2021, 0.1}};
    QTest::newRow("three sub-periods, deposits and a withdrawal")
        << Entries{entry("2021-01-01", "1000", ""), entry("2021-07-01", "", "1050"), entry("2021-09-01", "500", ""),
                   entry("2021-12-31", "", "1600"), entry("2022-03-01", "-200", ""), entry("2022-12-31", "", "1500")}
        << Figure(0.16396953221247768) << Figure(0.07904274081896889) << Figure(0.07750090514848029)
        << YearFigures{{2021, 0.08808205375125744}, {2022, 0.06974426073804962}};
    // From 2024-01-01 to 2024-07-01 is 182 days, under a year, so both yearly figures are absent
    // and the reason is checked below.
    QTest::newRow("a span under a year: no yearly figure")
        << Entries{entry("2024-01-01", "1000", ""), entry("2024-07-01", "", "1050")} << Figure(0.05) << Figure()
        << Figure() << YearFigures{{2024, 0.05}};
    // 2021 has no balance, so 2021 has no yearly figure. The sub-period from 2020-12-31 to
    // 2022-06-30, which includes the 500 deposit, counts for 2022. The span is 366 + 365 + 180 =
    // 911 days, hence the exponent 365.25/911.
    QTest::newRow("a year without a balance")
        << Entries{entry("2020-01-01", "1000", ""), entry("2020-12-31", "", "1100"), entry("2021-06-01", "500", ""),
                   entry("2022-06-30", "", "1800")}
        << Figure(1.1 * 1.13752559906217998 - 1) << Figure(std::pow(1.1 * 1.13752559906217998, 365.25 / 911) - 1)
        << Figure(0.09339553738503481) << YearFigures{{2020, 0.1}, {2022, 0.13752559906217998}};
    // The opening balance of 1000 stands in for the investment, and its year gets a figure of zero
    // growth.
    QTest::newRow("a lone first balance is the investment")
        << Entries{entry("2020-01-01", "", "1000"), entry("2021-01-01", "", "1100")} << Figure(0.1)
        << Figure(0.09978518245839707) << Figure(0.09978518245839707) << YearFigures{{2020, 0.0}, {2021, 0.1}};
}

void TestReturns::workedAccounts() {
    QFETCH(Entries, entries);
    QFETCH(Figure, twrCumulative);
    QFETCH(Figure, twrAnnualised);
    QFETCH(Figure, mwrAnnualised);
    QFETCH(YearFigures, years);
    // The locale only affects how dates and numbers are written in the reason texts, such as
    // 12/31/2020.
    const Returns::AccountReturns r = Returns::of(entries, QLocale(QStringLiteral("en_US")));
    compareFigure(r.timeWeighted.cumulative, twrCumulative, "time-weighted");
    compareFigure(r.timeWeighted.annualised, twrAnnualised, "time-weighted a year");
    compareFigure(r.moneyWeighted.annualised, mwrAnnualised, "money-weighted a year");
    if (!twrAnnualised)
        QCOMPARE(r.timeWeighted.reason, QStringLiteral("no yearly rate: the span is under a year"));
    QCOMPARE(r.years.size(), std::size_t(years.size()));
    for (qsizetype i = 0; i < years.size(); ++i) {
        QCOMPARE(r.years[std::size_t(i)].year, years[i].first);
        compareFigure(r.years[std::size_t(i)].figure.cumulative, years[i].second, "year");
    }
    // A year spans from the opening of its first sub-period to its last balance.
    if (QByteArray(QTest::currentDataTag()) == "a year without a balance") {
        QCOMPARE(r.years.back().figure.fromDay, day("2020-12-31"));
        QCOMPARE(r.years.back().figure.toDay, day("2022-06-30"));
    }
}

// The withdrawal of 1500 from a balance of 1100 leaves 1100 - 1500 = -400 for the period
// 2020-12-31 to 2021-12-31. That breaks the chain: the whole-span figures are absent, and 2021
// carries the same reason.
void TestReturns::undefinedPeriodsStopTheChain() {
    const Entries entries{entry("2020-01-01", "1000", ""), entry("2020-12-31", "", "1100"),
                          entry("2021-03-01", "-1500", ""), entry("2021-12-31", "", "50"),
                          entry("2022-12-31", "", "60")};
    const Returns::AccountReturns r = Returns::of(entries, QLocale(QStringLiteral("en_US")));
    QVERIFY(!r.timeWeighted.cumulative && !r.timeWeighted.annualised);
    QCOMPARE(r.timeWeighted.reason,
             QStringLiteral("cannot compute: the balance and investments from 12/31/2020 to 12/31/2021 are not positive"));
    compareFigure(r.years[0].figure.cumulative, 0.1, "2020");
    QVERIFY(!r.years[1].figure.cumulative);
    QCOMPARE(r.years[1].figure.reason, r.timeWeighted.reason);
    // 50 to 60 gives 0.2, computed from 2021's closing balance regardless of the broken period
    // before it.
    compareFigure(r.years[2].figure.cumulative, 0.2, "2022"); // later years stand on their own
    // One entry with no later balance gives no rate, only a reason. The default locale is used
    // here.
    QVERIFY(!Returns::of({entry("2020-01-01", "1000", "")}).timeWeighted.reason.isEmpty());
    // Money in, yet a balance below zero: no rate leads there.
    const Returns::AccountReturns noRoot = Returns::of(
        {entry("2020-01-01", "1000", ""), entry("2020-07-02", "-500", ""), entry("2021-01-01", "", "-100")},
        QLocale(QStringLiteral("en_US")));
    QCOMPARE(noRoot.timeWeighted.reason,
             QStringLiteral("cannot compute: no rate grows the money put in from 1/1/2020 into the balance of 1/1/2021"));
    QVERIFY(!noRoot.moneyWeighted.cumulative);
    QCOMPARE(Returns::of({}).moneyWeighted.reason, QStringLiteral("cannot compute: the account has no balance yet"));
}

// With only the opening deposit, the sub-period ratios telescope to 3250.10 / 2500, so the chained
// and money-weighted figures agree.
void TestReturns::withoutLaterFlowsTimeWeightedIsMoneyWeighted() {
    const Entries entries{entry("2019-03-15", "2500", ""), entry("2019-12-31", "", "2700"),
                          entry("2020-06-30", "", "2100.55"), entry("2023-09-30", "", "3250.10")};
    const Returns::AccountReturns r = Returns::of(entries);
    compareFigure(r.timeWeighted.cumulative, r.moneyWeighted.cumulative, "time-weighted against money-weighted");
    compareFigure(r.timeWeighted.cumulative, 3250.10 / 2500 - 1, "growth of the one deposit");
}

void TestReturns::benchmarkReplaysTheFlows() {
    const Entries entries{entry("2020-01-01", "1000", ""), entry("2020-07-01", "500", ""),
                          entry("2021-01-01", "-200", "1290"), entry("2021-12-31", "", "1500")};
    // Points fall on the balance days, 2021-01-01 and 2021-12-31. At rate zero each is 1000 + 500
    // - 200 = 1300, with the flow of 2021-01-01 already included on that day.
    const std::vector<Benchmark::Point> flat = Benchmark::atRate(entries, 0);
    QCOMPARE(flat.size(), std::size_t(2));
    QCOMPARE(flat[0].benchmark, *Money::parse(QStringLiteral("1300"))); // net invested, the day's flow in
    QCOMPARE(flat[1].benchmark, *Money::parse(QStringLiteral("1300")));
    const std::vector<Benchmark::Point> atFive = Benchmark::atRate(entries, 0.05);
    QVERIFY(std::abs(atFive[1].benchmark.toDouble() - 1430.4353262218096) < 0.0001);
    const QLocale english(QStringLiteral("en_US"));
    // The line shows your balance, the benchmark and their difference: 1500.00 - 1430.44 = +69.56.
    QCOMPARE(Benchmark::line(atFive[1], Benchmark::atRateName(0.05, english), english),
             QStringLiteral("You: 1,500.00 \u00b7 at 5 %: 1,430.44 \u00b7 +69.56"));
    const QLocale german(QStringLiteral("de_DE"));
    // Only the start is compared, which covers the locale's separators and a rate of 12.5 written
    // as 12,5.
    QCOMPARE(Benchmark::line(atFive[1], Benchmark::atRateName(0.125, german), german).left(25),
             QStringLiteral("You: 1.500,00 \u00b7 at 12,5 %"));
}

void TestReturns::benchmarkAlongAnIndex() {
    const Entries entries{entry("2020-01-01", "1000", ""), entry("2020-07-01", "500", ""),
                          entry("2021-01-01", "-200", "1290"), entry("2021-12-31", "", "1500")};
    // 10 units at 100, 500 / 110 at 110, 200 / 121 sold at 121; then valued at 133.1.
    const std::vector<Benchmark::IndexLevel> levels{{day("2019-12-31"), 100}, {day("2020-07-01"), 110},
                                                    {day("2020-12-15"), 121}, {day("2021-12-01"), 133.1}};
    // Each flow uses the latest level on or before its day. Valued at 121: 1210 + 550 - 200 =
    // 1560. Valued at 133.1: 1331 + 605 - 220 = 1716.
    const std::vector<Benchmark::Point> points = Benchmark::alongIndex(entries, levels);
    QCOMPARE(points.size(), std::size_t(2));
    QCOMPARE(points[0].benchmark, *Money::parse(QStringLiteral("1560")));
    QCOMPARE(points[1].benchmark, *Money::parse(QStringLiteral("1716")));

    // An index that begins after the account cannot tell what its first flow bought.
    try {
        // The only level is dated after the first flow, so alongIndex throws std::domain_error
        // with locale-formatted dates.
        Benchmark::alongIndex(entries, {{day("2020-03-01"), 100}}, QLocale(QStringLiteral("en_US")));
        QFAIL("no level before the first flow");
    } catch (const std::domain_error& why) {
        QCOMPARE(QString::fromStdString(why.what()),
                 QStringLiteral("The index begins on 3/1/2020, after the account's entry of 1/1/2020."));
    }
}

void TestReturns::indexLevelsFromAFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("levels");
    QTest::addColumn<QStringList>("problems");
    // The heading line is skipped, and the rows, given out of order, must come back sorted, as
    // checked at the end of the test.
    QTest::newRow("ISO dates under a heading") << QByteArray("Date,Close\n2020-01-02,100.5\n2020-01-01,99\n")
                                               << "en_US" << 2 << QStringList();
    // This row uses semicolons, day.month.year dates and decimal commas read through de_DE.
    QTest::newRow("the locale's dates and decimals") << QByteArray("02.01.2020;100,5\n03.01.2020;101\n") << "de_DE"
                                                     << 2 << QStringList();
    // Any problem leaves no levels, even when other lines are valid. Line numbers start at 1, and
    // 0 marks a problem of the whole file.
    QTest::newRow("a line that is no date") << QByteArray("2020-01-01,99\nsoon,100\n") << "en_US" << 0
                                            << QStringList{"2: \"soon\" is not a date."};
    QTest::newRow("a level of nothing") << QByteArray("2020-01-01,99\n2020-01-02,0\n2020-01-03,\n") << "en_US" << 0
                                        << QStringList{"2: \"0\" is not a level above 0.",
                                                       "3: \"\" is not a level above 0."};
    QTest::newRow("a day twice") << QByteArray("2020-01-01,99\n2020-01-01,98\n") << "en_US" << 0
                                 << QStringList{"0: 1/1/2020 has two levels."};
    QTest::newRow("an empty file") << QByteArray() << "en_US" << 0 << QStringList{"0: The file has no levels."};
    QStringList tooMany;
    for (int line = 2; line <= 11; ++line) // the first is a heading
        tooMany << QStringLiteral("%1: \"x\" is not a date.").arg(line);
    // 500 lines, the first taken as a heading, leave 499 bad lines. Ten are reported and the rest
    // are summed up: 499 - 10 = 489.
    QTest::newRow("no index at all: ten lines told") << QByteArray("x,1\n").repeated(500) << "en_US" << 0
                                                     << tooMany + QStringList{"0: 489 more lines cannot be read."};
    // A NUL byte marks the file as not text, reported on its first line.
    QTest::newRow("no text") << QByteArray("\x7f\x01\x02\x00", 4).repeated(100) << "en_US" << 0
                             << QStringList{"1: The file is not text: this line holds a NUL byte."};
}

void TestReturns::indexLevelsFromAFile() {
    QFETCH(QByteArray, file);
    QFETCH(QString, locale);
    QFETCH(int, levels);
    QFETCH(QStringList, problems);
    // CsvTable::read splits the bytes into rows, and readLevels parses dates and levels in the
    // given locale.
    const BenchmarkIndexes::ReadLevels read = BenchmarkIndexes::readLevels(CsvTable::read(file), QLocale(locale));
    QStringList found;
    for (const LineProblem& problem : read.problems)
        found << QStringLiteral("%1: %2").arg(problem.line).arg(problem.reason);
    QCOMPARE(found, problems);
    QCOMPARE(int(read.levels.size()), levels);
    // Levels must be sorted by day whatever order the file gave them.
    QVERIFY(std::is_sorted(read.levels.begin(), read.levels.end(),
                           [](const auto& a, const auto& b) { return a.day < b.day; }));
}

void TestReturns::indexesAreKeptInTheFile() {
    TestHome home;
    // The home must be prepared before DataFile can open or create its database there.
    QVERIFY(home.paths().prepare());
    ScriptedDialogs dialogs;
    const std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
    const std::vector<Benchmark::IndexLevel> world{{day("2020-01-01"), 100}, {day("2020-02-01"), 101.25}};
    BenchmarkIndexes::save(*db, QStringLiteral("World"), world);
    BenchmarkIndexes::save(*db, QStringLiteral("Bonds"), {{day("2020-01-01"), 50}});
    // Names come back sorted, not in the order they were saved.
    QCOMPARE(BenchmarkIndexes::names(*db), (QStringList{"Bonds", "World"}));
    QCOMPARE(BenchmarkIndexes::levels(*db, QStringLiteral("World")), world);
    // A second import under the name replaces the levels.
    BenchmarkIndexes::save(*db, QStringLiteral("World"), {{day("2021-01-01"), 7}});
    QCOMPARE(BenchmarkIndexes::levels(*db, QStringLiteral("World")).size(), std::size_t(1));
    // Replayed for an account, or the reason there is nothing to compare.
    const Entries entries{entry("2020-01-01", "1000", ""), entry("2020-02-01", "", "1010")};
    // The Bonds index stays at 50 throughout, so the 1000 invested is still worth 1000. The name
    // shows the index was chosen rather than the rate.
    const BenchmarkReplay bonds = replayBenchmark(*db, entries, {0.05, QStringLiteral("Bonds")});
    QCOMPARE(bonds.name, QStringLiteral("in Bonds"));
    QCOMPARE(bonds.points.back().benchmark, *Money::parse(QStringLiteral("1000")));
    // World now begins on 2021-01-01, after the account's first entry, so the replay gives no
    // points and returns the domain_error text as its problem.
    const BenchmarkReplay late = replayBenchmark(*db, entries, {0.05, QStringLiteral("World")});
    QVERIFY(late.points.empty());
    QVERIFY(late.problem.startsWith(QLatin1String("The index begins on")));
    QCOMPARE(replayBenchmark(*db, {}, {}).problem, QStringLiteral("No balance to compare yet."));
    // 51 characters exceed the limit of 50 named in the refusal.
    QCOMPARE(BenchmarkIndexes::nameRefusal(QString(51, QLatin1Char('x'))),
             QStringLiteral("An index's name can have at most 50 characters."));
}

// The test runs without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestReturns)
#include "tst_returns.moc"
