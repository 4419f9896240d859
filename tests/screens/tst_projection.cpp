/*
 * Checks clsProjection against worked figures. Each table row sets the inputs, runs MakeProjection
 * and compares one chosen row, rendered cell by cell. A run yields a Year 0 row plus one row per
 * month. A month's row carries the date after that month, and a year's closing month becomes a
 * "Year n" row that alone is taxed. The totals must always equal the last row. Separate tests
 * cover overflow, which blanks every later amount, and a hundred-year run.
 */
#include "TestHome.h"
#include "screens/account/clsProjection.h"

#include <QTest>

namespace {

// An empty Amount renders as "--", as the grid shows an amount that overflowed.
QString text(const clsProjection::Amount& amount) { return amount ? amount->toPlainString() : QStringLiteral("--"); }

} // namespace

class TestProjection : public QObject {
    Q_OBJECT
private slots:
    // Constructing a TestHome sets the default locale to US English, so date labels read
    // month/day/year. The object is discarded, but the default stays for the later tests.
    void initTestCase() { TestHome home; } // fixes the locale
    void workedCases_data();
    void workedCases();
    void overflowTurnsTheRestIntoDashes();
    void hundredYearsWithInvestmentsAndTax();
};

// Worked examples. At 50 % with 30 % tax, the year's growth is 500; tax takes 150, leaving a gain
// of 350 and a balance of 1350. With quarterly investments of 100, the row dated 3/1 (February)
// still holds 1000, the 4/1 row (March) holds 1100, and Year 1 holds 1400 after four quarters.
// Monthly investments give 1000 + 12 × 100 = 2200. With a November start, row 2 closes December as
// Year 1; 6.9913 is 10 % of a growth of 69.9132. Continuous 100 % yields e times the start.
void TestProjection::workedCases_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("years");
    QTest::addColumn<QString>("compounding");
    QTest::addColumn<float>("rate");
    QTest::addColumn<int>("tax");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("cells"); // label|investment|gain|balance|tax ("" untaxed)
    const QDate january(2026, 1, 1);
    QTest::newRow("12 % monthly, a year") << january << 1 << "Monthly" << 12.0f << 0 << "" << 12
                                          << "Year 1|1000|126.8249|1126.8249|0";
    QTest::newRow("10 % yearly, a year") << january << 1 << "Yearly" << 10.0f << 0 << "" << 12
                                         << "Year 1|1000|100|1100|0";
    QTest::newRow("first row") << january << 1 << "Yearly" << 10.0f << 0 << "" << 0 << "Year 0|1000|0|1000|";
    QTest::newRow("zero years") << january << 0 << "Monthly" << 12.0f << 0 << "" << 0 << "Year 0|1000|0|1000|";
    QTest::newRow("a month row") << january << 1 << "Yearly" << 0.0f << 0 << "" << 1 << "2/1/2026|1000|0|1000|";
    QTest::newRow("quarterly: not before March") << january << 1 << "Yearly" << 0.0f << 0 << "Every quarter" << 2
                                                 << "3/1/2026|1000|0|1000|";
    QTest::newRow("quarterly: March") << january << 1 << "Yearly" << 0.0f << 0 << "Every quarter" << 3
                                      << "4/1/2026|1100|0|1100|";
    QTest::newRow("quarterly: June") << january << 1 << "Yearly" << 0.0f << 0 << "Every quarter" << 6
                                     << "7/1/2026|1200|0|1200|";
    QTest::newRow("quarterly: December") << january << 1 << "Yearly" << 0.0f << 0 << "Every quarter" << 12
                                         << "Year 1|1400|0|1400|0";
    QTest::newRow("monthly investments") << january << 1 << "Yearly" << 0.0f << 0 << "Every month" << 12
                                         << "Year 1|2200|0|2200|0";
    QTest::newRow("yearly investment") << january << 2 << "Yearly" << 0.0f << 0 << "Every year" << 12
                                       << "Year 1|1100|0|1100|0";
    QTest::newRow("30 % tax on 500") << january << 1 << "Yearly" << 50.0f << 30 << "" << 12
                                     << "Year 1|1000|350|1350|150";
    QTest::newRow("a loss is not taxed") << january << 1 << "Yearly" << -10.0f << 30 << "" << 12
                                         << "Year 1|1000|-100|900|0";
    QTest::newRow("November start: December") << QDate(2026, 11, 1) << 2 << "Yearly" << 0.0f << 10 << "" << 1
                                               << "12/1/2026|1000|0|1000|";
    QTest::newRow("November start: first year row") << QDate(2026, 11, 1) << 2 << "Yearly" << 50.0f << 10 << "" << 2
                                                     << "Year 1|1000|62.9219|1062.9219|6.9913"; // 1.5^(2/12), less 10 % of the growth
    QTest::newRow("November start: next year row") << QDate(2026, 11, 1) << 2 << "Yearly" << 0.0f << 10 << "" << 14
                                                    << "Year 2|1000|0|1000|0";
    QTest::newRow("continuous 100 %") << january << 1 << "Continously" << 100.0f << 0 << "" << 12
                                      << "Year 1|1000|1718.2818|2718.2818|0";
    QTest::newRow("no such compounding") << january << 1 << "Hourly" << 100.0f << 0 << "" << 12
                                         << "Year 1|1000|0|1000|0";
}

void TestProjection::workedCases() {
    QFETCH(QDate, start);
    QFETCH(int, row);
    QFETCH(QString, cells);
    clsProjection projection;
    projection.StartDate = start;
    QFETCH(int, years);
    projection.Years = years;
    QFETCH(QString, compounding);
    projection.Compounding = compounding;
    QFETCH(float, rate);
    projection.RatePercent = rate;
    QFETCH(int, tax);
    projection.TaxPercent = tax;
    QFETCH(QString, interval);
    projection.RegInterval = interval;
    projection.RegAmount = *Money::parse(QStringLiteral("100"));
    projection.StartBalance = *Money::parse(QStringLiteral("1000"));
    const std::vector<clsProjection::Row> rows = projection.MakeProjection();
    // One row per month plus the Year 0 row; zero years gives that single row.
    QCOMPARE(int(rows.size()), years * 12 + 1);
    const clsProjection::Row& r = rows[std::size_t(row)];
    // The yearRow flag must agree with a label that starts with "Year".
    QCOMPARE(r.yearRow, cells.startsWith(QLatin1String("Year")));
    // The tax cell is compared only on taxed rows. It is empty in the expected text for month rows
    // and Year 0, and "0" for year rows with nothing to tax.
    QCOMPARE(QStringList({r.label, text(r.investment), text(r.gain), text(r.balance), r.taxed ? text(r.tax) : QString()})
                 .join(QLatin1Char('|')),
             cells);
    // The totals are read off the last row, so an overflowed last row also blanks them.
    const clsProjection::Row& last = rows.back();
    QCOMPARE(text(projection.FinalBalance()), text(last.balance));
    QCOMPARE(text(projection.TotalInvestment()), text(last.investment));
    QCOMPARE(text(projection.TotalGain()), text(last.gain));
}

void TestProjection::overflowTurnsTheRestIntoDashes() {
    clsProjection projection;
    projection.StartDate = QDate(2026, 1, 1);
    projection.Years = 5;
    projection.Compounding = QStringLiteral("Yearly");
    // 1,000,000 % a year compounds past what Money holds within five years. The first rows must
    // stay filled, and every row from the first empty balance on must be empty in all amounts, tax
    // included.
    projection.RatePercent = 1000000;
    projection.TaxPercent = 10;
    projection.StartBalance = *Money::parse(QStringLiteral("1000"));
    const std::vector<clsProjection::Row> rows = projection.MakeProjection();
    auto firstDash = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return !r.balance; });
    QVERIFY(firstDash != rows.begin() && firstDash != rows.end());
    for (auto r = firstDash; r != rows.end(); ++r) {
        QVERIFY(!r->balance && !r->investment && !r->gain);
        if (r->taxed)
            QVERIFY(!r->tax);
    }
    QVERIFY(!projection.FinalBalance() && !projection.TotalInvestment() && !projection.TotalGain());
}

void TestProjection::hundredYearsWithInvestmentsAndTax() {
    clsProjection projection;
    projection.StartDate = QDate(2026, 1, 1);
    projection.Years = 100;
    projection.Compounding = QStringLiteral("Monthly");
    projection.RatePercent = 7;
    projection.TaxPercent = 15;
    projection.RegInterval = QStringLiteral("Every month");
    projection.RegAmount = *Money::parse(QStringLiteral("500"));
    projection.StartBalance = *Money::parse(QStringLiteral("10000"));
    const std::vector<clsProjection::Row> rows = projection.MakeProjection();
    // 100 × 12 + 1 rows, and 101 year rows counting Year 0. Total investment is 10000 + 1200 × 500
    // = 610000.
    QCOMPARE(rows.size(), std::size_t(1201)); // with the header row, 1202 grid rows
    QCOMPARE(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.yearRow; }), 101);
    QCOMPARE(text(projection.TotalInvestment()), QStringLiteral("610000"));
}

QTEST_GUILESS_MAIN(TestProjection)
#include "tst_projection.moc"
