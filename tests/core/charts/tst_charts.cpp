#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/charts/BalanceBars.h"
#include "core/charts/ChartSummaries.h"
#include "core/charts/GrowthSeries.h"
#include "core/charts/ProjectionSeries.h"
#include "core/program/ErrorLog.h"
#include "core/rates/AccountRates.h"
#include "core/storage/DataFile.h"

#include <QSqlQuery>
#include <QTest>

namespace {

qint64 day(const char* iso) { return QDate::fromString(QLatin1String(iso), Qt::ISODate).toJulianDay(); }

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
    void tooltipInTheUsersLocale();
    void summariesForScreenReaders();
    void nearestBalance_data();
    void nearestBalance();
    void thinnedLinesKeepTheirShape();
    void projectionLinesEndAtAnOverflow();
    void balanceBarsAreSortedWithTheNetLast();

private:
    // Stores the entries in a new account and computes its rates as the program does.
    int account(std::initializer_list<Entry> entries);

    std::unique_ptr<TestHome> m_home;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<Database> m_db;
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

int TestCharts::account(std::initializer_list<Entry> entries) {
    m_db->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY) VALUES ('Fixture', 'fixture')"));
    const int key = m_db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = 'Fixture'")).toInt();
    for (const Entry& e : entries) {
        auto amount = [](const char* text) {
            return Money::toSql(*text ? Money::parse(QString::fromLatin1(text)) : std::nullopt);
        };
        m_db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE, FLG) VALUES (?, ?, ?, ?, ?)"),
                   {key, QString::fromLatin1(e.date), amount(e.investment), amount(e.balance),
                    *e.balance ? QVariant(e.checked ? -1.0 : 0.0) : QVariant(QMetaType::fromType<double>())});
    }
    AccountRates(*m_db, *m_log).refreshRates(key);
    return key;
}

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

    const GrowthSeries series = GrowthSeries::read(*m_db, key);
    QCOMPARE(series.balances.size(), 4u); // entries without a balance are no points, never zeros
    QCOMPARE(series.balances[3].balance, *Money::parse(QStringLiteral("1400")));
    QCOMPARE(series.balances[2].invested, Money::parse(QStringLiteral("1500")));
    QCOMPARE(series.balances[2].gain(), Money::parse(QStringLiteral("-1550")));
    QVERIFY(!series.balances[0].startRate);

    // Invested capital: a step at each investment, down at the withdrawal, on to the last entry.
    const ChartLine steps{{day("2020-01-01"), 1000}, {day("2020-06-01"), 1000}, {day("2020-06-01"), 1500},
                          {day("2021-09-01"), 1500}, {day("2021-09-01"), 1200}, {day("2022-03-01"), 1200}};
    QCOMPARE(series.invested, steps);

    // "--" breaks the start rate line into runs.
    QCOMPARE(series.startRates.size(), 2u);
    QCOMPARE(series.startRates[0], (ChartLine{{day("2020-12-31"), rate("2020-12-31", "RT").toDouble()}}));
    QCOMPARE(series.startRates[1], (ChartLine{{day("2021-12-31"), rate("2021-12-31", "RT").toDouble()}}));

    // A segment per checked period, at the rate stored on its entries.
    const std::vector<PeriodSegment> periods{
        {day("2020-01-01"), day("2020-12-31"), rate("2020-12-31", "RT_FLG").toDouble()},
        {day("2020-12-31"), day("2021-12-31"), rate("2021-06-30", "RT_FLG").toDouble()}};
    QCOMPARE(series.periods, periods);

    const auto amounts = series.amountSpan(day("2021-01-01"), day("2022-12-31"));
    QVERIFY(amounts);
    QCOMPARE(amounts->low, -50.0);
    QCOMPARE(amounts->high, 1500.0);
    QVERIFY(!series.amountSpan(day("2023-01-01"), day("2024-01-01")));
}

void TestCharts::growthOfTheSampleFollowsItsEntries() {
    const int sample = m_db->scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = 'A Sample'")).toInt();
    const GrowthSeries series = GrowthSeries::read(*m_db, sample);
    QSqlQuery q = m_db->query(QStringLiteral("SELECT DT, BLNCE, RT FROM RATE WHERE ACCT_KY = ? AND BLNCE IS NOT NULL "
                                             "ORDER BY DT"), {sample});
    std::vector<ChartPoint> rates;
    std::size_t i = 0;
    for (; q.next(); ++i) {
        QVERIFY(i < series.balances.size());
        QCOMPARE(series.balances[i].day, day(qPrintable(q.value(0).toString())));
        QCOMPARE(series.balances[i].balance.units(), q.value(1).toLongLong());
        if (q.value(2).toString() != QLatin1String("--"))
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

void TestCharts::tooltipInTheUsersLocale() {
    const BalancePoint point{day("2024-03-15"), *Money::parse(QStringLiteral("12345.5")),
                             Money::parse(QStringLiteral("10000")), 7.125};
    QCOMPARE(growthTooltip(point, QLocale(QStringLiteral("de_DE"))),
             QStringLiteral("Date: 15.03.2024\nBalance: 12.345,50\nInvested: 10.000,00\nGain: 2.345,50\nRate: 7,13 %"));
    const BalancePoint unknown{day("2024-03-15"), Money(), std::nullopt, std::nullopt};
    QCOMPARE(growthTooltip(unknown, QLocale(QStringLiteral("en_US"))),
             QStringLiteral("Date: 3/15/2024\nBalance: 0.00\nInvested: --\nGain: --\nRate: --"));
}

void TestCharts::summariesForScreenReaders() {
    const QLocale german(QStringLiteral("de_DE"));
    GrowthSeries growth;
    QCOMPARE(growthSummary(growth, german), QStringLiteral("No balance has been entered yet."));
    growth.balances = {{day("2020-01-01"), *Money::parse(QStringLiteral("1000")), std::nullopt, 3.5},
                       {day("2024-03-15"), *Money::parse(QStringLiteral("12345.5")), std::nullopt, std::nullopt}};
    // The latest rate is the last one there is, with its date.
    QCOMPARE(growthSummary(growth, german),
             QStringLiteral("Balances from 01.01.2020 to 15.03.2024, from 1.000,00 to 12.345,50. "
                            "The latest rate is 3,50 % (01.01.2020)."));
    ProjectionSeries projection;
    QCOMPARE(projectionSummary(projection, german), QStringLiteral("No projection has been made yet."));
    projection.balance = {{day("2025-10-01"), 100}, {day("2035-10-01"), 250.5}};
    QCOMPARE(projectionSummary(projection, german),
             QStringLiteral("The projected balance from 01.10.2025 to 01.10.2035 grows from 100,00 to 250,50."));
    const std::vector<BalanceBar> bars = {{QStringLiteral("Loan"), -50}, {QStringLiteral("Fund"), 900}, {QStringLiteral("Net"), 850, true}};
    QCOMPARE(balanceBarsSummary(bars, QStringLiteral("EUR"), german),
             QStringLiteral("The latest balances of 2 accounts in EUR, from -50,00 (Loan) to 900,00 (Fund). "
                            "The net balance is 850,00."));
}

void TestCharts::nearestBalance_data() {
    QTest::addColumn<QString>("hovered");
    QTest::addColumn<QString>("expected");
    QTest::newRow("before the first") << "2019-01-01" << "2020-01-01";
    QTest::newRow("on one") << "2020-12-31" << "2020-12-31";
    QTest::newRow("nearer the earlier") << "2020-03-01" << "2020-01-01";
    QTest::newRow("nearer the later") << "2020-11-01" << "2020-12-31";
    QTest::newRow("after the last") << "2030-01-01" << "2021-12-31";
}

void TestCharts::nearestBalance() {
    QFETCH(QString, hovered);
    QFETCH(QString, expected);
    GrowthSeries series;
    for (const char* d : {"2020-01-01", "2020-12-31", "2021-12-31"})
        series.balances.push_back({day(d), Money(), Money(), std::nullopt});
    QCOMPARE(series.nearest(day(qPrintable(hovered)))->day, day(qPrintable(expected)));
    QVERIFY(!GrowthSeries().nearest(0));
}

void TestCharts::thinnedLinesKeepTheirShape() {
    ChartLine line;
    for (qint64 d = 0; d < 10000; ++d)
        line.push_back({d, d == 5003 ? 900.0 : d == 5007 ? -900.0 : double(d % 10)});
    // Few points: all those shown and a neighbour each side.
    QCOMPARE(thinned(line, 100, 103, 10), ChartLine(line.begin() + 99, line.begin() + 105));
    QCOMPARE(thinned(line, -50, 2, 10), ChartLine(line.begin(), line.begin() + 4));
    QCOMPARE(thinned(line, 20000, 30000, 10), ChartLine{line.back()});

    const ChartLine thin = thinned(line, 0, 9999, 100);
    QVERIFY(thin.size() <= 400);
    QVERIFY(std::is_sorted(thin.begin(), thin.end(), [](const ChartPoint& a, const ChartPoint& b) { return a.day < b.day; }));
    QCOMPARE(thin.front(), line.front());
    QCOMPARE(thin.back(), line.back());
    // Every peak survives, and every bucket keeps its low and high.
    QVERIFY(std::find(thin.begin(), thin.end(), line[5003]) != thin.end());
    QVERIFY(std::find(thin.begin(), thin.end(), line[5007]) != thin.end());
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
    QCOMPARE(series.balance.back().value, rows.back().balance->toDouble());
    // Tax paid so far: the sum of the December rows' taxes.
    double taxes = 0;
    for (const BalanceProjection::Row& row : rows)
        if (row.taxed)
            taxes += row.tax->toDouble();
    QVERIFY(taxes > 0);
    QCOMPARE(series.tax.back().value, taxes);
    QCOMPARE(series.tax.front().value, 0.0);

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
    auto row = [](const char* name, bool marked, std::optional<qint64> cents) {
        return Currencies::BalanceRow{0, marked, QString::fromLatin1(name), QDate(), QString(), QString(), QString(), cents};
    };
    const std::vector<Currencies::BalanceRow> rows{row("Bonds", true, 250000), row("Cash", false, 100),
                                                   row("Shares", true, 120000), row("Overflowing", true, std::nullopt),
                                                   row("Debt", true, -5000)};
    const std::vector<BalanceBar> expected{{QStringLiteral("Debt"), -50.0}, {QStringLiteral("Shares"), 1200.0},
                                           {QStringLiteral("Bonds"), 2500.0},
                                           {QStringLiteral("Net Balance"), 3650.0, true}};
    QCOMPARE(balanceBars(rows, {true, 365000}), expected);
    QCOMPARE(balanceBars({}, {false, std::nullopt}), std::vector<BalanceBar>{});
    // A net balance beyond an amount has no bar.
    QCOMPARE(balanceBars(rows, {true, std::nullopt}).size(), 3u);
}

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
