/*
 * Qt data-driven tests for the fixed-point Money type and the date helpers. They cover parsing and
 * printing amounts, rounding from double, overflow errors, turning text and dates into SQL values,
 * rolling out-of-range date parts, and locale short dates. Money counts ten-thousandths in a
 * signed 64-bit integer, so 2155 is 21550000 units and the largest amount is the int64 maximum.
 * QTest runs each _data row through the test slot of the same name.
 */
#include "core/money/Dates.h"
#include "core/money/Money.h"

#include <QTest>

#include <stdexcept>

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void moneyParse_data();
    void moneyParse();
    void moneyFromDoubleRoundsHalfToEven();
    void moneyOverflowIsAnError();
    void sqlText();
    void sqlDate_data();
    void sqlDate();
    void buildDateCarries_data();
    void buildDateCarries();
    void shortDateHasFourDigitYear();
};

// Each row gives the input, whether it parses, and the expected units and plain text. The last two
// are checked only for valid rows. Surrounding blanks are trimmed. Grouping commas, exponents, a
// fifth decimal and one unit past the int64 maximum are refused.
void TestMoney::moneyParse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("plain");
    QTest::newRow("whole") << "2155" << true << qint64(21550000) << "2155";
    QTest::newRow("decimals") << "104.6" << true << qint64(1046000) << "104.6";
    QTest::newRow("four decimals") << " -0.0001 " << true << qint64(-1) << "-0.0001";
    QTest::newRow("largest") << "922337203685477.5807" << true
                             << qint64(9223372036854775807LL) << "922337203685477.5807";
    QTest::newRow("too large") << "922337203685477.5808" << false << qint64(0) << "";
    QTest::newRow("five decimals") << "1.00001" << false << qint64(0) << "";
    QTest::newRow("separator") << "1,000" << false << qint64(0) << "";
    QTest::newRow("exponent") << "1e3" << false << qint64(0) << "";
    QTest::newRow("empty") << "" << false << qint64(0) << "";
}

void TestMoney::moneyParse() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<Money> m = Money::parse(text);
    QCOMPARE(m.has_value(), valid);
    if (valid) {
        QTEST(qint64(m->units()), "units");
        QTEST(m->toPlainString(), "plain");
    }
}

void TestMoney::moneyFromDoubleRoundsHalfToEven() {
    // Binary fractions land exactly on a half ten-thousandth.
    QCOMPARE(Money::fromDouble(0.03125).units(), 312);
    // 0.03125 is 312.5 units and drops to the even 312, while 0.09375 is 937.5 and rises to the
    // even 938. The negative case mirrors the positive one and does not round toward minus
    // infinity.
    QCOMPARE(Money::fromDouble(0.09375).units(), 938);
    QCOMPARE(Money::fromDouble(-0.03125).units(), -312);
    QCOMPARE(Money::fromDouble(1126.8249).units(), 11268249);
}

void TestMoney::moneyOverflowIsAnError() {
    // 1e15 would need 1e19 units, past the int64 maximum of about 9.22e18. NaN has no units at
    // all. Both must throw rather than wrap.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromDouble(1e15));
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromDouble(std::nan("")));
    const Money largest = Money::fromUnits(std::numeric_limits<std::int64_t>::max());
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, largest + Money::fromUnits(1));
    // -2 minus the maximum is -9223372036854775809, one below the int64 minimum, so subtraction is
    // checked too.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromUnits(-2) - largest);
    QCOMPARE((Money::fromUnits(5) - Money::fromUnits(7)).units(), -2);
}

void TestMoney::sqlText() {
    // The :: prefix calls the free sqlText function, which the slot of the same name would
    // otherwise hide.
    QCOMPARE(::sqlText(QStringLiteral("  abc ")), QVariant(QStringLiteral("abc")));
    QVERIFY(::sqlText(QString()).isNull());
    QVERIFY(::sqlText(QStringLiteral("")).isNull());
    // Blanks are not the empty text: they trim to an empty text, not Null.
    QCOMPARE(::sqlText(QStringLiteral("   ")), QVariant(QStringLiteral("")));
}

void TestMoney::sqlDate_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    // This is a null QVariant of QString type. Only nullness is compared for these rows, so the
    // type does not matter.
    const QVariant null(QMetaType::fromType<QString>());
    QTest::newRow("date") << QVariant(QDate(2004, 12, 1)) << QVariant("2004-12-01");
    QTest::newRow("time dropped") << QVariant(QDateTime(QDate(2003, 8, 5), QTime(23, 59)))
                                  << QVariant("2003-08-05");
    QTest::newRow("m/d/yyyy text") << QVariant("8/5/2003") << QVariant("2003-08-05");
    QTest::newRow("iso text") << QVariant(" 2004-02-29 ") << QVariant("2004-02-29");
    QTest::newRow("no such day") << QVariant("2/30/2004") << null;
    QTest::newRow("empty") << QVariant("") << null;
    QTest::newRow("not a date") << QVariant("soon") << null;
    QTest::newRow("number") << QVariant(38000) << null;
}

void TestMoney::sqlDate() {
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    const QVariant result = ::sqlDate(value);
    QCOMPARE(result.isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(result.toString(), expected.toString());
}

// buildDate never refuses out-of-range parts; it rolls them onward or back. 31 February is 28 + 3
// in 2005, giving 3 March, but 29 + 2 in 2004, giving 2 March. Day 0 is the last day of the month
// before.
void TestMoney::buildDateCarries_data() {
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("d");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("plain") << 2005 << 3 << 3 << QDate(2005, 3, 3);
    QTest::newRow("31 Feb 2005") << 2005 << 2 << 31 << QDate(2005, 3, 3);
    QTest::newRow("31 Feb 2004") << 2004 << 2 << 31 << QDate(2004, 3, 2);
    QTest::newRow("29 Feb 2005") << 2005 << 2 << 29 << QDate(2005, 3, 1);
    QTest::newRow("month 13") << 2004 << 13 << 5 << QDate(2005, 1, 5);
    QTest::newRow("month 0") << 2004 << 0 << 5 << QDate(2003, 12, 5);
    QTest::newRow("month -13") << 2004 << -13 << 1 << QDate(2002, 11, 1);
    QTest::newRow("day 0") << 2004 << 3 << 0 << QDate(2004, 2, 29);
    QTest::newRow("day 35 of a 30-day month") << 2004 << 4 << 35 << QDate(2004, 5, 5);
    QTest::newRow("30 days on") << 2026 << 1 << 15 + 30 << QDate(2026, 2, 14);
    QTest::newRow("a year of days") << 2026 << 12 << 31 + 365 << QDate(2027, 12, 31);
}

void TestMoney::buildDateCarries() {
    QFETCH(int, y);
    QFETCH(int, m);
    QFETCH(int, d);
    QTEST(buildDate(y, m, d), "expected");
}

// Both locales must show all four year digits, while keeping their own order and zero padding.
void TestMoney::shortDateHasFourDigitYear() {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QCOMPARE(shortDateText(QDate(2004, 3, 5), us), QStringLiteral("3/5/2004"));
    const QLocale de(QLocale::German, QLocale::Germany);
    QCOMPARE(shortDateText(QDate(2004, 3, 5), de), QStringLiteral("05.03.2004"));
}

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
