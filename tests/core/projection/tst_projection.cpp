/*
 * Tests BalanceProjection and ProjectionForm. BalanceProjection turns a start date, balance, rate,
 * compounding, tax and regular investment into a starting row plus one row per month.
 * ProjectionForm reads defaults from an account's latest balance and checks the user's text before
 * building a projection. Amounts are optional Money values; an empty one marks an overflowed sum
 * and is shown as dashes.
 */
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/projection/ProjectionForm.h"
#include "core/storage/DataFile.h"

#include <QTest>

namespace {

// Prints an amount for comparison, with -- for an empty one, so each row can be checked as one
// joined string.
QString text(const BalanceProjection::Amount& amount) { return amount ? amount->toPlainString() : QStringLiteral("--"); }

} // namespace

class TestProjection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestHome home; } // fixes the locale
    void workedCases_data();
    void workedCases();
    void overflowTurnsTheRestIntoDashes();
    void hundredYearsWithInvestmentsAndTax();
    void formDefaults();
    void formChecks_data();
    void formChecks();
};

void TestProjection::workedCases_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("years");
    QTest::addColumn<QString>("compounding");
    QTest::addColumn<float>("rate");
    QTest::addColumn<int>("tax");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("cells"); // label|investment|gain|balance|tax ("" untaxed)
    // Every case starts from 1000 and invests 100 per interval. Row 0 is Year 0. Row n is labelled
    // with the first day of the month after n months. A row that closes a calendar year is
    // labelled Year k and, after row 0, carries a tax cell.
    const QDate january(2026, 1, 1);
    // Twelve monthly steps of 1 % give about 1000 × 1.01^12.
    QTest::newRow("12 % monthly, a year") << january << 1 << "Monthly" << 12.0f << 0 << "" << 12
                                          << "Year 1|1000|126.8249|1126.8249|0";
    QTest::newRow("10 % yearly, a year") << january << 1 << "Yearly" << 10.0f << 0 << "" << 12
                                         << "Year 1|1000|100|1100|0";
    QTest::newRow("first row") << january << 1 << "Yearly" << 10.0f << 0 << "" << 0 << "Year 0|1000|0|1000|";
    QTest::newRow("zero years") << january << 0 << "Monthly" << 12.0f << 0 << "" << 0 << "Year 0|1000|0|1000|";
    QTest::newRow("a month row") << january << 1 << "Yearly" << 0.0f << 0 << "" << 1 << "2/1/2026|1000|0|1000|";
    // Quarterly investments land at the ends of March, June, September and December. So row 2
    // still holds 1000, row 3 adds the first 100, and Year 1 holds all four, 1400.
    QTest::newRow("quarterly: not before March") << january << 1 << "Yearly" << 0.0f << 0 << "Every quarter" << 2
                                                 << "3/1/2026|1000|0|1000|";
    QTest::newRow("quarterly: March") << january << 1 << "Yearly" << 0.0f << 0 << "Every quarter" << 3
                                      << "4/1/2026|1100|0|1100|";
    QTest::newRow("quarterly: June") << january << 1 << "Yearly" << 0.0f << 0 << "Every quarter" << 6
                                     << "7/1/2026|1200|0|1200|";
    QTest::newRow("quarterly: December") << january << 1 << "Yearly" << 0.0f << 0 << "Every quarter" << 12
                                         << "Year 1|1400|0|1400|0";
    // Monthly adds 100 in each of 12 months, giving 2200. Yearly adds a single 100 by the end of
    // the first year, giving 1100.
    QTest::newRow("monthly investments") << january << 1 << "Yearly" << 0.0f << 0 << "Every month" << 12
                                         << "Year 1|2200|0|2200|0";
    QTest::newRow("yearly investment") << january << 2 << "Yearly" << 0.0f << 0 << "Every year" << 12
                                       << "Year 1|1100|0|1100|0";
    // Tax is taken from the year's growth. 50 % of 1000 is 500, 30 % of that is 150, leaving a
    // gain of 350. A loss of 100 pays nothing.
    QTest::newRow("30 % tax on 500") << january << 1 << "Yearly" << 50.0f << 30 << "" << 12
                                     << "Year 1|1000|350|1350|150";
    QTest::newRow("a loss is not taxed") << january << 1 << "Yearly" << -10.0f << 30 << "" << 12
                                         << "Year 1|1000|-100|900|0";
    QTest::newRow("November start: December") << QDate(2026, 11, 1) << 2 << "Yearly" << 0.0f << 10 << "" << 1
                                               << "12/1/2026|1000|0|1000|";
    // Row 1 is December, and row 2 already closes 2026 as Year 1, so the first year row covers
    // only two months. Row 14 closes 2027 as Year 2.
    QTest::newRow("November start: first year row") << QDate(2026, 11, 1) << 2 << "Yearly" << 50.0f << 10 << "" << 2
                                                     << "Year 1|1000|62.9219|1062.9219|6.9913"; // 1.5^(2/12), less 10 % of the growth
    QTest::newRow("November start: next year row") << QDate(2026, 11, 1) << 2 << "Yearly" << 0.0f << 10 << "" << 14
                                                    << "Year 2|1000|0|1000|0";
    // Continuous compounding at 100 % multiplies by e, giving 2718.2818. An unknown compounding
    // name gives no growth.
    QTest::newRow("continuous 100 %") << january << 1 << "Continuously" << 100.0f << 0 << "" << 12
                                      << "Year 1|1000|1718.2818|2718.2818|0";
    QTest::newRow("no such compounding") << january << 1 << "Hourly" << 100.0f << 0 << "" << 12
                                         << "Year 1|1000|0|1000|0";
}

void TestProjection::workedCases() {
    QFETCH(QDate, start);
    QFETCH(int, row);
    QFETCH(QString, cells);
    BalanceProjection projection;
    projection.startDate = start;
    QFETCH(int, years);
    projection.years = years;
    QFETCH(QString, compounding);
    projection.compounding = compounding;
    QFETCH(float, rate);
    projection.ratePercent = rate;
    QFETCH(int, tax);
    projection.taxPercent = tax;
    QFETCH(QString, interval);
    projection.interval = interval;
    projection.regularAmount = *Money::parse(QStringLiteral("100"));
    projection.startBalance = *Money::parse(QStringLiteral("1000"));
    const std::vector<BalanceProjection::Row> rows = projection.makeProjection();
    // There are years × 12 monthly rows plus the starting row, so zero years still yields one row.
    QCOMPARE(int(rows.size()), years * 12 + 1);
    const BalanceProjection::Row& r = rows[std::size_t(row)];
    QCOMPARE(r.yearRow, cells.startsWith(QLatin1String("Year")));
    // The tax cell is joined only for taxed rows, so untaxed rows end in an empty field after the
    // last |.
    QCOMPARE(QStringList({r.label, text(r.investment), text(r.gain), text(r.balance), r.taxed ? text(r.tax) : QString()})
                 .join(QLatin1Char('|')),
             cells);
    // The three totals must equal the last row's balance, investment and gain.
    const BalanceProjection::Row& last = rows.back();
    QCOMPARE(text(projection.finalBalance()), text(last.balance));
    QCOMPARE(text(projection.totalInvestment()), text(last.investment));
    QCOMPARE(text(projection.totalGain()), text(last.gain));
}

void TestProjection::overflowTurnsTheRestIntoDashes() {
    BalanceProjection projection;
    projection.startDate = QDate(2026, 1, 1);
    projection.years = 5;
    projection.compounding = QStringLiteral("Yearly");
    // A rate of 1,000,000 % grows the balance roughly ten-thousandfold a year. Within five years
    // that passes the roughly 9.22e14 that Money can hold.
    projection.ratePercent = 1000000;
    projection.taxPercent = 10;
    projection.startBalance = *Money::parse(QStringLiteral("1000"));
    const std::vector<BalanceProjection::Row> rows = projection.makeProjection();
    // Once a row overflows, every later row and all totals must stay empty. The first row must
    // still be a number.
    auto firstDash = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return !r.balance; });
    QVERIFY(firstDash != rows.begin() && firstDash != rows.end());
    for (auto r = firstDash; r != rows.end(); ++r) {
        QVERIFY(!r->balance && !r->investment && !r->gain);
        if (r->taxed)
            QVERIFY(!r->tax);
    }
    QVERIFY(!projection.finalBalance() && !projection.totalInvestment() && !projection.totalGain());
}

void TestProjection::hundredYearsWithInvestmentsAndTax() {
    BalanceProjection projection;
    projection.startDate = QDate(2026, 1, 1);
    projection.years = 100;
    projection.compounding = QStringLiteral("Monthly");
    projection.ratePercent = 7;
    projection.taxPercent = 15;
    projection.interval = QStringLiteral("Every month");
    projection.regularAmount = *Money::parse(QStringLiteral("500"));
    projection.startBalance = *Money::parse(QStringLiteral("10000"));
    const std::vector<BalanceProjection::Row> rows = projection.makeProjection();
    QCOMPARE(rows.size(), std::size_t(1201)); // with the header row, 1202 grid rows
    // There is one year row per year end plus Year 0, 101 in all. Investments total 10000 plus
    // 1200 months × 500, which is 610000.
    QCOMPARE(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.yearRow; }), 101);
    QCOMPARE(text(projection.totalInvestment()), QStringLiteral("610000"));
}

void TestProjection::formDefaults() {
    TestHome home;
    QVERIFY(home.paths().prepare());
    ScriptedDialogs dialogs;
    // openOrCreate builds the data file in the fresh home, and account 1 holds the balance read
    // below.
    std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
    // The sample's latest balance: 53,780.16 on 30 September 2025 at 10.92 %.
    ProjectionForm form = ProjectionForm::defaults(*db, 1, testToday());
    // The balance keeps group separators and the rate shows one decimal. Ten years is the default.
    // The start is the month after the balance, October.
    QCOMPARE(QStringList({form.startBalance, form.rate, form.years, QString::number(form.month), form.year}),
             (QStringList{"53,780.16", "10.9", "10", "10", "2025"}));
    // A December balance starts the projection in January of the next year.
    db->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, BLNCE, RT) VALUES (1, '2025-12-31', 60000000, '--')"));
    form = ProjectionForm::defaults(*db, 1, testToday());
    QCOMPARE(QStringList({form.startBalance, form.rate, QString::number(form.month), form.year}),
             (QStringList{"6,000.00", "0", "1", "2026"}));
    // No balance at all: from today (15 March 2026).
    form = ProjectionForm::defaults(*db, 99, testToday());
    QCOMPARE(QStringList({form.startBalance, form.rate, QString::number(form.month), form.year}),
             (QStringList{"0", "0", "4", "2026"}));
}

void TestProjection::formChecks_data() {
    QTest::addColumn<QString>("compounding");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("years");
    QTest::addColumn<QString>("message"); // empty: accepted
    // The lowest allowed rate depends on compounding: -100 for yearly, -2608.9 for biweekly, and
    // no bound for continuous. At most 100 years are accepted.
    QTest::newRow("-100 yearly") << "Yearly" << "-100" << "5" << "";
    QTest::newRow("-100.1 yearly") << "Yearly" << "-100.1" << "5"
                                   << "The rate can never be less than -100% for compounded yearly.\r\nPlease enter the rate again.";
    QTest::newRow("-2608.9 biweekly") << "Biweekly" << "-2608.9" << "5" << "";
    QTest::newRow("-2609 biweekly") << "Biweekly" << "-2609" << "5"
                                    << "The rate can never be less than -2608.9% for compounded biweekly.\r\nPlease enter the rate again.";
    QTest::newRow("continuous has no bound") << "Continuously" << "-99999" << "5" << "";
    QTest::newRow("100 years") << "Monthly" << "5" << "100" << "";
    QTest::newRow("101 years") << "Monthly" << "5" << "101"
                               << "The program cannot make a projection for more than 100 years.\r\nPlease enter the number of years again.";
}

void TestProjection::formChecks() {
    ProjectionForm form;
    QFETCH(QString, compounding);
    QFETCH(QString, rate);
    QFETCH(QString, years);
    QFETCH(QString, message);
    form.compounding = compounding;
    form.rate = rate;
    form.years = years;
    form.month = 3;
    form.year = QStringLiteral("2026");
    const ProjectionForm::Check check = form.check();
    QCOMPARE(check.message, message);
    // A passing check fills a blank amount, tax and balance with 0 and starts on the first of the
    // chosen month. A failing check leaves the rate or the years empty.
    if (message.isEmpty()) {
        QCOMPARE(QStringList({form.amount, form.tax, form.startBalance}), (QStringList{"0", "0", "0"}));
        QCOMPARE(form.projection().years, years.toInt());
        QCOMPARE(form.projection().startDate, QDate(2026, 3, 1));
    } else {
        QVERIFY(form.rate.isEmpty() || form.years.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestProjection)
#include "tst_projection.moc"
