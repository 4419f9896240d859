/*
 * Tests the data behind the program's charts. GrowthSeries is read from an account's entries and
 * computed rates, and the tests cover its gain band and start-rate runs. They also cover the chart
 * readout, the summaries read out to screen readers, valueAt on step lines, date and value axis
 * ticks, and thinning of long lines. Projection series and balance bars are tested as well. The
 * account helper inserts entries into a new account and runs AccountRates::refreshRates, so RT and
 * RT_FLG hold computed rates before GrowthSeries reads them. Pure functions get literal values,
 * with days as Julian day numbers from day().
 */
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/charts/BalanceBars.h"
#include "core/charts/ChartReadout.h"
#include "core/charts/ChartSummaries.h"
#include "core/charts/ChartTicks.h"
#include "core/charts/GrowthSeries.h"
#include "core/charts/ProjectionSeries.h"
#include "core/program/ErrorLog.h"
#include "core/rates/AccountRates.h"
#include "core/storage/DataFile.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <limits>

namespace {

// Julian day numbers are the x values of every chart point here, so differences between them are
// counts of days.
qint64 day(const char* iso) { return QDate::fromString(QLatin1String(iso), Qt::ISODate).toJulianDay(); }

// An empty string stands for a missing amount; checked is stored only when a balance is given.
struct Entry {
    const char* date;
    const char* investment;
    const char* balance;
    bool checked;
};

} // namespace

class TestCharts : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void growthOfAWithdrawalAndAGap();
    void growthOfTheSampleFollowsItsEntries();
    void gainBandOnlyBetweenKnownBalances();
    void startRatesBeginAYearIn();
    void readoutInTheUsersLocale();
    void summariesForScreenReaders();
    void valueOnADay_data();
    void valueOnADay();
    void dateTicksOnCalendarBoundaries_data();
    void dateTicksOnCalendarBoundaries();
    void valueTicksReadDistinctly_data();
    void valueTicksReadDistinctly();
    void thinnedLinesKeepTheirShape();
    void projectionLinesEndAtAnOverflow();
    void balanceBarsAreSortedWithTheNetLast();

private:
    // Stores the entries in a new account and computes its rates as the program does.
    int account(std::initializer_list<Entry> entries);

    std::unique_ptr<TestHome> m_home;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<Database> m_db;
    // Used by AccountRates when rates are computed, with the date given by testToday.
    std::unique_ptr<ErrorLog> m_log;
};

void TestCharts::init() {
    m_home = std::make_unique<TestHome>();
    QVERIFY(m_home->paths().prepare());
    m_db = DataFile(m_home->paths(), m_dialogs).openOrCreate();
    m_log = std::make_unique<ErrorLog>(m_home->paths().errorLog(), testToday);
}

void TestCharts::cleanup() {
    m_db.reset();
    m_home.reset();
}

// The key is found by the name 'Fixture', and each test below creates one such account.
int TestCharts::account(std::initializer_list<Entry> entries) {
    m_db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('Fixture', 'fixture')"));
    const int key = m_db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = 'Fixture'")).toInt();
    for (const Entry& e : entries) {
        auto amount = [](const char* text) {
            // Empty text becomes Money::toSql(std::nullopt), the stored form of a missing amount.
            return Money::toSql(*text ? Money::parse(QString::fromLatin1(text)) : std::nullopt);
        };
        m_db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE, FLG) VALUES (?, ?, ?, ?, ?)"),
                   {key, QString::fromLatin1(e.date), amount(e.investment), amount(e.balance),
                    *e.balance ? QVariant(e.checked ? -1.0 : 0.0) : QVariant(QMetaType::fromType<double>())});
    }
    AccountRates(*m_db, *m_log).refreshRates(key);
    return key;
}

// Seven entries: two investments, balances of 1600 and 1400 at year ends, a negative balance in
// between, a withdrawal of 300, and a last entry with nothing in it.
void TestCharts::growthOfAWithdrawalAndAGap() {
    const int key = account({{"2020-01-01", "1000", "1000", true}, // no rate on the day of the first investment
                             {"2020-06-01", "500", "", false},
                             {"2020-12-31", "", "1600", true},
                             {"2021-06-30", "", "-50", false},   // no rate grows these into a debt
                             {"2021-09-01", "-300", "", false}, // a withdrawal
                             {"2021-12-31", "", "1400", true},
                             {"2022-03-01", "", "", false}});
    auto rate = [this, key](const char* date, const char* column) {
        return m_db->scalar(QStringLiteral("SELECT %1 FROM RATE WHERE ACCT_KY = ? AND DT = ?").arg(QLatin1String(column)),
                            {key, QString::fromLatin1(date)}).toString();
    };
    QCOMPARE(rate("2020-01-01", "RT"), QStringLiteral("--"));
    QCOMPARE(rate("2021-06-30", "RT"), QStringLiteral("--"));

    // Points come only from entries with a balance, so 4 of the 7 entries become points.
    const GrowthSeries series = GrowthSeries::read(*m_db, key);
    QCOMPARE(series.balances.size(), 4u); // entries without a balance are no points, never zeros
    QCOMPARE(series.balances[3].balance, *Money::parse(QStringLiteral("1400")));
    // The invested total on 2021-06-30 is 1000 + 500 = 1500, so the gain there is -50 - 1500 =
    // -1550.
    QCOMPARE(series.balances[2].invested, Money::parse(QStringLiteral("1500")));
    QCOMPARE(series.balances[2].gain(), Money::parse(QStringLiteral("-1550")));
    QVERIFY(!series.balances[0].startRate);

    // Invested capital: a step at each investment, down at the withdrawal, on to the last entry.
    const ChartLine steps{{day("2020-01-01"), 1000}, {day("2020-06-01"), 1000}, {day("2020-06-01"), 1500},
                          {day("2021-09-01"), 1500}, {day("2021-09-01"), 1200}, {day("2022-03-01"), 1200}};
    // Each change gives two points on the same day, the old value and then the new one, so the
    // line draws vertical steps.
    QCOMPARE(series.invested, steps);

    // "--" breaks the start rate line into runs.
    QCOMPARE(series.startRates.size(), 2u);
    // Each run has one point. 2020-12-31 is exactly 365 days after the first entry, the earliest
    // day a start rate is drawn.
    QCOMPARE(series.startRates[0], (ChartLine{{day("2020-12-31"), rate("2020-12-31", "RT").toDouble()}}));
    QCOMPARE(series.startRates[1], (ChartLine{{day("2021-12-31"), rate("2021-12-31", "RT").toDouble()}}));

    // A segment per checked period, at the rate stored on its entries.
    const std::vector<PeriodSegment> periods{
        {day("2020-01-01"), day("2020-12-31"), rate("2020-12-31", "RT_FLG").toDouble()},
        {day("2020-12-31"), day("2021-12-31"), rate("2021-06-30", "RT_FLG").toDouble()}};
    // The checked balances on 2020-01-01, 2020-12-31 and 2021-12-31 give two periods. The second
    // takes RT_FLG from an entry inside it, 2021-06-30.
    QCOMPARE(series.periods, periods);

    // The balance line joins 1600 on 2020-12-31 to -50 on 2021-06-30. Where it enters a view
    // starting 2021-01-01 it is just below 1600, and its lowest point in view is -50.
    const auto balances = spanOf(series.balanceLine, day("2021-01-01"), day("2022-12-31"));
    QVERIFY(balances);
    QCOMPARE(balances->low, -50.0);
    QVERIFY(balances->high > 1400 && balances->high < 1600); // the line where it enters the view
    // No balance lies in 2023 and no line crosses it, so there is no span.
    QVERIFY(!spanOf(series.balanceLine, day("2023-01-01"), day("2024-01-01")));

    // The time-weighted line runs until a sub-period without a return (the debt).
    QCOMPARE(series.timeWeighted.size(), 2u);
    // The line's second and last point is 2020-12-31, before the negative balance.
    QCOMPARE(series.timeWeighted[1].day, day("2020-12-31"));
}

void TestCharts::gainBandOnlyBetweenKnownBalances() {
    // 1,000 on 1 Jan, 500 more on 1 Jul without a balance, 1,600 on 31 Dec:
    // the band ends at the balance, 100 above what was put in.
    const int key = account({{"2023-01-01", "1000", "1000", false},
                             {"2023-07-01", "500", "", false},
                             {"2023-12-31", "", "1600", false},
                             {"2024-03-01", "200", "", false}}); // after the last balance: no band there
    // The band lies between the balance line (top) and the invested capital (bottom), with both
    // edges on the same days.
    const GainBand band = GrowthSeries::read(*m_db, key).gain;
    QCOMPARE(band.top.size(), band.bottom.size());
    for (std::size_t i = 0; i < band.top.size(); ++i)
        QCOMPARE(band.top[i].day, band.bottom[i].day);
    QCOMPARE(band.top.front(), (ChartPoint{day("2023-01-01"), 1000}));
    QCOMPARE(band.top.back(), (ChartPoint{day("2023-12-31"), 1600}));
    QCOMPARE(band.bottom.back(), (ChartPoint{day("2023-12-31"), 1500}));
    // At the step on 1 Jul the balance line is halfway, the invested capital steps up.
    const double halfway = 1000 + 600.0 * (day("2023-07-01") - day("2023-01-01")) / (day("2023-12-31") - day("2023-01-01"));
    // 2023-07-01 is 181 days after the first entry and the last balance is 364 days after it, so
    // the top is 1000 + 600 * 181 / 364, about 1298.35.
    QCOMPARE(band.top[1], (ChartPoint{day("2023-07-01"), halfway}));
    // Two bottom points share 1 Jul: 1000 before the investment and 1500 after it.
    QCOMPARE(band.bottom[1].value, 1000.0);
    QCOMPARE(band.bottom[2].value, 1500.0);
}

// The balance rises by 10 % in the first month, so its annualised rate exceeds 100 %.
void TestCharts::startRatesBeginAYearIn() {
    // A rate annualised over a few weeks would swamp the scale: the line starts a year in.
    const int key = account({{"2020-01-01", "1000", "1000", false},
                             {"2020-02-01", "", "1100", false},
                             {"2020-12-30", "", "1150", false},
                             {"2020-12-31", "", "1200", false}});
    const GrowthSeries series = GrowthSeries::read(*m_db, key);
    QCOMPARE(series.balances[1].startRate.value_or(0) > 100, true);
    QCOMPARE(series.startRates.size(), 1u);
    QCOMPARE(series.startRates[0].size(), 1u);
    // 2020-12-30 is 364 days in and is left out; 2020-12-31 is the 365th day and is the only
    // point.
    QCOMPARE(series.startRates[0][0].day, day("2020-12-31"));
}

// Rebuilds from the RATE table what GrowthSeries should hold for the sample account, and compares
// each part with it.
void TestCharts::growthOfTheSampleFollowsItsEntries() {
    const int sample = m_db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = 'A Sample'")).toInt();
    const GrowthSeries series = GrowthSeries::read(*m_db, sample);
    QSqlQuery q = m_db->query(QStringLiteral("SELECT DT, BLNCE, RT FROM RATE WHERE ACCT_KY = ? AND BLNCE IS NOT NULL "
                                             "ORDER BY DT"), {sample});
    std::vector<ChartPoint> rates;
    const qint64 firstDay =
        day(qPrintable(m_db->scalar(QStringLiteral("SELECT min(DT) FROM RATE WHERE ACCT_KY = ?"), {sample}).toString()));
    std::size_t i = 0;
    for (; q.next(); ++i) {
        QVERIFY(i < series.balances.size());
        QCOMPARE(series.balances[i].day, day(qPrintable(q.value(0).toString())));
        QCOMPARE(series.balances[i].balance.units(), q.value(1).toLongLong());
        // The expected start rates skip "--" and anything less than 365 days after the first
        // entry, as the series does.
        if (q.value(2).toString() != QLatin1String("--") && series.balances[i].day >= firstDay + 365)
            rates.push_back({series.balances[i].day, q.value(2).toDouble()});
    }
    QCOMPARE(i, series.balances.size());
    ChartLine drawn;
    for (const ChartLine& run : series.startRates)
        drawn.insert(drawn.end(), run.begin(), run.end());
    QCOMPARE(drawn, rates);
    QCOMPARE(series.invested.back().value,
             m_db->scalar(QStringLiteral("SELECT sum(PRNCPL) FROM RATE WHERE ACCT_KY = ?"), {sample}).toDouble() / 10000);
    QCOMPARE(series.periods.size(),
             std::size_t(m_db->scalar(QStringLiteral("SELECT count(*) - 1 FROM RATE WHERE ACCT_KY = ? AND FLG = -1"), {sample}).toInt()));
}

void TestCharts::readoutInTheUsersLocale() {
    const std::vector<SeriesReading> readings{{QStringLiteral("Balance"), 12345.5, false},
                                              {QStringLiteral("Gain"), 2345.5, false},
                                              {QStringLiteral("Start rate"), 7.125, true},
                                              {QStringLiteral("Period rate"), -0.001, true},
                                              {QStringLiteral("Huge"), 1e30, false}};
    // German dates and separators are used. Rates get 2 decimals and " %", so 7.125 becomes "7,13
    // %". -0.001 shows without a sign, and 1e30 is shown as "--".
    QCOMPARE(readoutText(day("2024-03-15"), readings, QLocale(QStringLiteral("de_DE"))),
             QStringLiteral("Date: 15.03.2024\nBalance: 12.345,50\nGain: 2.345,50\nStart rate: 7,13 %\n"
                            "Period rate: 0,00 %\nHuge: --"));
    // With no readings only the date line remains, with no trailing newline.
    QCOMPARE(readoutText(day("2024-03-15"), {}, QLocale(QStringLiteral("en_US"))), QStringLiteral("Date: 3/15/2024"));
}

void TestCharts::summariesForScreenReaders() {
    const QLocale german(QStringLiteral("de_DE"));
    GrowthSeries growth;
    // An empty series gets a fixed sentence instead of a range.
    QCOMPARE(growthSummary(growth, german), QStringLiteral("No balance has been entered yet."));
    // The first point carries a start rate of 3.5 and the second has none, so the summary's latest
    // rate is the first point's, with its date.
    growth.balances = {{day("2020-01-01"), *Money::parse(QStringLiteral("1000")), std::nullopt, 3.5},
                       {day("2024-03-15"), *Money::parse(QStringLiteral("12345.5")), std::nullopt, std::nullopt}};
    // The latest rate is the last one there is, with its date.
    QCOMPARE(growthSummary(growth, german),
             QStringLiteral("Balances from 01.01.2020 to 15.03.2024, from 1.000,00 to 12.345,50. "
                            "The latest rate is 3,50 % (01.01.2020)."));
    ProjectionSeries projection;
    QCOMPARE(projectionSummary(projection, german), QStringLiteral("No projection has been made yet."));
    // The projection summary takes its dates and balances from the first and last points of the
    // balance line.
    projection.balance = {{day("2025-10-01"), 100}, {day("2035-10-01"), 250.5}};
    QCOMPARE(projectionSummary(projection, german),
             QStringLiteral("The projected balance from 01.10.2025 to 01.10.2035 grows from 100,00 to 250,50."));
    const std::vector<BalanceBar> bars = {{QStringLiteral("Loan"), -50}, {QStringLiteral("Fund"), 900}, {QStringLiteral("Net"), 850, true}};
    // The bar marked as net is not counted among the accounts, nor does it enter the low-to-high
    // range; its value is given in its own sentence.
    QCOMPARE(balanceBarsSummary(bars, QStringLiteral("EUR"), false, german),
             QStringLiteral("The latest balances of 2 accounts in EUR, from -50,00 (Loan) to 900,00 (Fund). "
                            "The net balance is 850,00."));
}

void TestCharts::valueOnADay_data() {
    QTest::addColumn<qint64>("at");
    QTest::addColumn<double>("expected"); // NaN: none
    const double none = std::nan("");
    // The line covers days 10 to 30; outside them valueAt has no value, whatever the line's end
    // values.
    QTest::newRow("before the first") << qint64(9) << none;
    QTest::newRow("on the first") << qint64(10) << 100.0;
    // Between points 10 (100) and 20 (200) the value is joined in a straight line, so day 15 gives
    // 150.
    QTest::newRow("between, joined straight") << qint64(15) << 150.0;
    // Day 20 has two points, 200 then 300, and the later one is taken.
    QTest::newRow("on a step: the later value") << qint64(20) << 300.0;
    QTest::newRow("after the step") << qint64(25) << 300.0;
    QTest::newRow("on the last") << qint64(30) << 300.0;
    QTest::newRow("after the last") << qint64(31) << none;
}

void TestCharts::valueOnADay() {
    QFETCH(qint64, at);
    QFETCH(double, expected);
    const ChartLine steps{{10, 100}, {20, 200}, {20, 300}, {30, 300}};
    const std::optional<double> value = valueAt(steps, at);
    if (std::isnan(expected))
        QVERIFY(!value);
    else
        QCOMPARE(value, std::optional(expected));
}

void TestCharts::dateTicksOnCalendarBoundaries_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("dates"); // of the marks, ISO
    // A span of about seven years gets a tick on each 1 January inside it; shorter spans get
    // quarters, months or single days.
    QTest::newRow("decades: years") << "2014-01-14" << "2021-02-27"
                                    << QStringList{"2015", "2016", "2017", "2018", "2019", "2020", "2021"}
                                    << QStringList{"2015-01-01", "2016-01-01", "2017-01-01", "2018-01-01",
                                                   "2019-01-01", "2020-01-01", "2021-01-01"};
    QTest::newRow("two years: quarters") << "2019-01-14" << "2020-08-27"
                                         << QStringList{"Apr 2019", "Jul 2019", "Oct 2019", "Jan 2020", "Apr 2020",
                                                        "Jul 2020"}
                                         << QStringList{"2019-04-01", "2019-07-01", "2019-10-01", "2020-01-01",
                                                        "2020-04-01", "2020-07-01"};
    QTest::newRow("months") << "2019-02-27" << "2019-06-03"
                            << QStringList{"Mar 2019", "Apr 2019", "May 2019", "Jun 2019"}
                            << QStringList{"2019-03-01", "2019-04-01", "2019-05-01", "2019-06-01"};
    // A century steps by twenty years, on years divisible by twenty.
    QTest::newRow("a century: twenty years") << "1925-06-01" << "2025-06-01"
                                             << QStringList{"1940", "1960", "1980", "2000", "2020"}
                                             << QStringList{"1940-01-01", "1960-01-01", "1980-01-01", "2000-01-01",
                                                            "2020-01-01"};
    QTest::newRow("days around one balance") << "2024-03-14" << "2024-03-16"
                                             << QStringList{"3/14/2024", "3/15/2024", "3/16/2024"}
                                             << QStringList{"2024-03-14", "2024-03-15", "2024-03-16"};
    // The view starts in year 100 and ends past year 9999, with ticks every 2000 years inside it.
    QTest::newRow("zoomed out past every date an entry can have") << "0100-01-01" << "10000-01-01"
                                                                   << QStringList{"2000", "4000", "6000", "8000"}
                                                                   << QStringList{"2000-01-01", "4000-01-01",
                                                                                  "6000-01-01", "8000-01-01"};
    // The view ends the day after 9999-12-31, and no tick is placed past that last date.
    QTest::newRow("nothing past the last date") << "9999-12-30" << "10000-01-01"
                                                << QStringList{"12/30/9999", "12/31/9999"}
                                                << QStringList{"9999-12-30", "9999-12-31"};
}

void TestCharts::dateTicksOnCalendarBoundaries() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, dates);
    // The day after 31 Dec 9999 has no ISO text.
    const qint64 last = to.startsWith(QLatin1String("10000")) ? day("9999-12-31") + 1 : day(qPrintable(to));
    const std::vector<Tick> ticks = dateTicks(day(qPrintable(from)), last, QLocale(QStringLiteral("en_US")));
    QStringList gotLabels, gotDates;
    for (const Tick& tick : ticks) {
        gotLabels << tick.label;
        // tick.at is a Julian day held as a double, so it is truncated to a whole day for the
        // date.
        gotDates << QDate::fromJulianDay(qint64(tick.at)).toString(Qt::ISODate);
    }
    QCOMPARE(gotLabels, labels);
    QCOMPARE(gotDates, dates);
}

void TestCharts::valueTicksReadDistinctly_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QString>("suffix");
    // Ranges from a narrow rate band to amounts in the trillions, including flat lines at zero and
    // at 1600.
    QTest::newRow("rates around 8 %") << 8.05 << 8.14 << " %";
    QTest::newRow("rates across zero") << -0.31 << 0.42 << " %";
    QTest::newRow("a flat line at zero") << 0.0 << 0.0 << " %";
    QTest::newRow("amounts") << 0.0 << 60000.0 << "";
    QTest::newRow("a flat amount") << 1600.0 << 1600.0 << "";
    QTest::newRow("large amounts") << -3e12 << 9e14 << "";
    QTest::newRow("an early spike") << -40.0 << 220.0 << " %";
}

void TestCharts::valueTicksReadDistinctly() {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QString, suffix);
    for (const char* name : {"en_US", "de_DE"}) {
        const ValueScale scale = valueScale(low, high, QLocale(QLatin1String(name)), suffix);
        // The scale must reach below low and above high. The one exception is data from zero
        // upward, which may start exactly at zero.
        QVERIFY(scale.low < low || (low == 0 && high != 0 && scale.low == 0));
        QVERIFY(scale.high > high);
        // 2 to 10 ticks are allowed; the message gives the count on failure.
        QVERIFY2(scale.ticks.size() >= 2 && scale.ticks.size() <= 10, qPrintable(QString::number(scale.ticks.size())));
        QStringList labels;
        for (const Tick& tick : scale.ticks) {
            // No label may read as a negative zero, such as "-0" or "-0,0", unless a nonzero digit
            // follows.
            QVERIFY2(!tick.label.startsWith(QLatin1String("-0")) || tick.label.contains(QRegularExpression(QStringLiteral("[1-9]"))),
                     qPrintable(tick.label));
            QVERIFY(tick.label.endsWith(suffix));
            QVERIFY(tick.at >= scale.low && tick.at <= scale.high);
            labels << tick.label;
        }
        labels.removeDuplicates();
        // After duplicates are removed, the count must still equal the number of ticks, so every
        // label reads differently in both locales.
        QCOMPARE(labels.size(), qsizetype(scale.ticks.size()));
    }
    // The first view of 0 to 60,000 ends at a round value just above it, not at 100,000.
    QVERIFY(valueScale(0, 60000, QLocale(QStringLiteral("en_US"))).high <= 70000);
}

void TestCharts::thinnedLinesKeepTheirShape() {
    // Ten thousand daily points cycling from 0 to 9, with one spike to 900 on day 5003 and one to
    // -900 on day 5007.
    ChartLine line;
    for (qint64 d = 0; d < 10000; ++d)
        line.push_back({d, d == 5003 ? 900.0 : d == 5007 ? -900.0 : double(d % 10)});
    // Few points: all those shown and a neighbour each side.
    QCOMPARE(thinned(line, 100, 103, 10), ChartLine(line.begin() + 99, line.begin() + 105));
    // The view -50 to 2 holds points 0 to 2, and with no point before day 0 only one neighbour,
    // day 3, is added. A view past the end keeps just the last point.
    QCOMPARE(thinned(line, -50, 2, 10), ChartLine(line.begin(), line.begin() + 4));
    QCOMPARE(thinned(line, 20000, 30000, 10), ChartLine{line.back()});

    // The full range is asked for in 100 buckets, and no more than 400 points come back.
    const ChartLine thin = thinned(line, 0, 9999, 100);
    QVERIFY(thin.size() <= 400);
    QVERIFY(std::is_sorted(thin.begin(), thin.end(), [](const ChartPoint& a, const ChartPoint& b) { return a.day < b.day; }));
    QCOMPARE(thin.front(), line.front());
    QCOMPARE(thin.back(), line.back());
    // Every peak survives, and every bucket keeps its low and high.
    QVERIFY(std::find(thin.begin(), thin.end(), line[5003]) != thin.end());
    QVERIFY(std::find(thin.begin(), thin.end(), line[5007]) != thin.end());
    // Each bucket spans 100 days, so it holds ten full 0-to-9 cycles, and a 0 and a 9 must both
    // survive in it.
    for (qint64 bucket = 0; bucket < 100; ++bucket) {
        int lows = 0, highs = 0;
        for (const ChartPoint& p : thin) {
            if (p.day / 100 == bucket) {
                lows += p.value <= 0;
                highs += p.value >= 9;
            }
        }
        QVERIFY2(lows > 0 && highs > 0, qPrintable(QString::number(bucket)));
    }
}

void TestCharts::projectionLinesEndAtAnOverflow() {
    // A two-year yearly projection of 10000 at 10 %, with 20 % tax.
    BalanceProjection projection;
    projection.startDate = QDate(2025, 10, 1);
    projection.years = 2;
    projection.compounding = QStringLiteral("Yearly");
    projection.ratePercent = 10;
    projection.taxPercent = 20;
    projection.startBalance = *Money::parse(QStringLiteral("10000"));
    const std::vector<BalanceProjection::Row> rows = projection.makeProjection();
    const ProjectionSeries series = ProjectionSeries::of(rows, projection.startDate);
    QCOMPARE(series.balance.size(), rows.size());
    QCOMPARE(series.balance.front(), (ChartPoint{day("2025-10-01"), 10000}));
    QCOMPARE(series.balance.back().day, day("2027-10-01"));
    // The series is a copy of the rows' balances, one point per row, from the start date to two
    // years later.
    QCOMPARE(series.balance.back().value, rows.back().balance->toDouble());
    // Tax paid so far: the sum of the December rows' taxes.
    double taxes = 0;
    // Only the rows flagged as taxed add their tax, and the tax line's last value is that running
    // total.
    for (const BalanceProjection::Row& row : rows)
        if (row.taxed)
            taxes += row.tax->toDouble();
    QVERIFY(taxes > 0);
    QCOMPARE(series.tax.back().value, taxes);
    QCOMPARE(series.tax.front().value, 0.0);

    // A rate of 999999 % for 10 years leaves the last row without a balance. The series stops
    // before the first such row and keeps the investment line just as long.
    projection.ratePercent = 999999;
    projection.years = 10;
    const std::vector<BalanceProjection::Row> overflowing = projection.makeProjection();
    QVERIFY(!overflowing.back().balance);
    const ProjectionSeries cut = ProjectionSeries::of(overflowing, projection.startDate);
    QVERIFY(!cut.balance.empty());
    QVERIFY(cut.balance.size() < overflowing.size());
    QCOMPARE(cut.investment.size(), cut.balance.size());
}

void TestCharts::balanceBarsAreSortedWithTheNetLast() {
    auto row = [](const char* name, bool marked, std::optional<qint64> cents, const char* currency = "USD") {
        return Currencies::BalanceRow{0, marked, QString::fromLatin1(name), QDate(), QString::fromLatin1(currency),
                                      QString(), QString(), cents};
    };
    // Amounts are in cents, so 250000 is shown as 2500.0. The unmarked "Cash" and the
    // "Overflowing" row without an amount get no bar.
    const std::vector<Currencies::BalanceRow> rows{row("Bonds", true, 250000, "EUR"), row("Cash", false, 100),
                                                   row("Shares", true, 120000), row("Overflowing", true, std::nullopt),
                                                   row("Debt", true, -5000)};
    // The bars are sorted from low to high, whatever the currency, and the net bar comes last. Its
    // 3650 comes from the total of 365000 cents passed in.
    const std::vector<BalanceBar> expected{{QStringLiteral("Debt"), -50.0}, {QStringLiteral("Shares"), 1200.0},
                                           {QStringLiteral("Bonds"), 2500.0},
                                           {QStringLiteral("Net Balance"), 3650.0, true}};
    QCOMPARE(balanceBars(rows, {true, 365000}), expected);
    // No rows and no total give no bars at all.
    QCOMPARE(balanceBars({}, {false, std::nullopt}), std::vector<BalanceBar>{});
    // A net balance beyond an amount has no bar.
    QCOMPARE(balanceBars(rows, {true, std::nullopt}).size(), 3u);

    // By currency: the marked accounts held in each, added up.
    const std::vector<BalanceBar> currencies{{QStringLiteral("USD"), 1150.0}, {QStringLiteral("EUR"), 2500.0},
                                             {QStringLiteral("Net Balance"), 3650.0, true}};
    // USD adds Shares 1200 and Debt -50 to make 1150. The currency bars also go from low to high,
    // so USD comes before EUR.
    QCOMPARE(currencyBars(rows, {true, 365000}), currencies);
    const Currencies::BalanceRow huge = row("Huge", true, std::numeric_limits<qint64>::max(), "JPY");
    std::vector<Currencies::BalanceRow> overflowing{huge, huge, row("Shares", true, 120000)};
    // Two qint64 maximums in JPY cannot be added, so JPY gets no bar; with no total there is no
    // net bar either, leaving only USD.
    QCOMPARE(currencyBars(overflowing, {true, std::nullopt}).size(), 1u); // no JPY bar, no wrapped sum

    // Every bar tells its figures on hover.
    const QLocale german(QStringLiteral("de_DE"));
    // The share is 2500 / 3650 = 68.49 %, shown with one decimal as "68,5 %".
    QCOMPARE(barTooltip(expected[2], QStringLiteral("EUR"), {true, 365000}, german),
             QStringLiteral("Bonds: 2.500,00 EUR \u00b7 68,5 % of the net balance"));
    QCOMPARE(barTooltip(expected[3], QStringLiteral("EUR"), {true, 365000}, german),
             QStringLiteral("Net Balance: 3.650,00 EUR"));
    // The net bar, and any bar when the total is 0, shows its amount and currency without a share.
    QCOMPARE(barTooltip(expected[0], QStringLiteral("USD"), {true, 0}, QLocale(QStringLiteral("en_US"))),
             QStringLiteral("Debt: -50.00 USD"));
}

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
