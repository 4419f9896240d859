/*
 * Table-driven checks of the account screen's entry rules: the key filter for numeric boxes,
 * reading amounts from boxes, display formats, comment search, and the row models. Parsing and
 * formatting are tested as free functions. Only modelsAreSound opens a data file, and it attaches
 * QAbstractItemModelTester before loading so both loads are audited.
 */
#include "screens/account/EntryBoxes.h"
#include "platform/DisplayFormats.h"
#include "screens/account/AccountRowsModel.h"
#include "screens/account/RateChecks.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "db/DataFile.h"

#include <QAbstractItemModelTester>
#include <QTest>

// KeyVerdict must be a registered metatype to serve as a data column and to be compared by QTEST.
Q_DECLARE_METATYPE(KeyVerdict)

class TestEntryRules : public QObject {
    Q_OBJECT
private slots:
    void keyFilter_data();
    void keyFilter();
    void amountsOfBoxes();
    void displayFormats();
    void commentSearch_data();
    void commentSearch();
    void modelsAreSound();
};

// caret is the insertion index in text, and decimals is how many digits the box allows after the
// point. For example, "12.34" with the caret at 5 and two decimals beeps on a third digit, while
// the caret at 1, before the point, passes. A minus passes only at index 0. Inside the number it
// is swallowed silently rather than beeped, and a second minus beeps. Backspace arrives as
// character 8 and passes even when the decimals are full.
void TestEntryRules::keyFilter_data() {
    QTest::addColumn<QChar>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<KeyVerdict>("verdict");
    QTest::newRow("digit") << QChar('5') << "12" << 2 << 2 << KeyVerdict::Pass;
    QTest::newRow("third decimal") << QChar('5') << "12.34" << 5 << 2 << KeyVerdict::Beep;
    QTest::newRow("digit before the point") << QChar('5') << "12.34" << 1 << 2 << KeyVerdict::Pass;
    QTest::newRow("second decimal of a rate") << QChar('3') << "1.2" << 3 << 1 << KeyVerdict::Beep;
    QTest::newRow("first decimal") << QChar('3') << "1." << 2 << 1 << KeyVerdict::Pass;
    QTest::newRow("second point") << QChar('.') << "1.2" << 3 << 2 << KeyVerdict::Beep;
    QTest::newRow("point") << QChar('.') << "12" << 2 << 2 << KeyVerdict::Pass;
    QTest::newRow("leading minus") << QChar('-') << "12" << 0 << 2 << KeyVerdict::Pass;
    QTest::newRow("minus inside") << QChar('-') << "12" << 1 << 2 << KeyVerdict::Swallow;
    QTest::newRow("second minus") << QChar('-') << "-12" << 0 << 2 << KeyVerdict::Beep;
    QTest::newRow("backspace") << QChar(8) << "12.34" << 5 << 2 << KeyVerdict::Pass;
    QTest::newRow("letter") << QChar('a') << "" << 0 << 2 << KeyVerdict::Beep;
    QTest::newRow("blank") << QChar(' ') << "1" << 1 << 2 << KeyVerdict::Beep;
}

void TestEntryRules::keyFilter() {
    QFETCH(QChar, key);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, decimals);
    QTEST(numericKeyVerdict(key, text, caret, decimals), "verdict");
}

void TestEntryRules::amountsOfBoxes() {
    // Blank text gives no amount, while a bare minus gives zero. The units scale by ten thousand:
    // "-.5" is -5000 and "12." is 120000.
    QVERIFY(!amountOfBox(QStringLiteral("  ")));
    QCOMPARE(amountOfBox(QStringLiteral("0"))->units(), 0);
    QCOMPARE(amountOfBox(QStringLiteral("-.5"))->units(), -5000);
    QCOMPARE(amountOfBox(QStringLiteral("12."))->units(), 120000);
    QCOMPARE(amountOfBox(QStringLiteral("-"))->units(), 0);
    // A zero written with decimals counts as blank, but any non-zero cent does not.
    QVERIFY(isBlankOrZero(QStringLiteral("0.00")));
    QVERIFY(isBlankOrZero(QString()));
    QVERIFY(!isBlankOrZero(QStringLiteral("-0.01")));
}

void TestEntryRules::displayFormats() {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Amounts round to two places: .895 rounds up to .90, and -0.004 shows as 0.00 with no sign.
    // totalText puts a negative total in parentheses with the currency sign and shows a positive
    // one bare. rateCellText keeps one decimal, so 10.05 becomes 10.1 and -0.04 becomes 0.0, while
    // "--" and empty text pass through unchanged.
    QCOMPARE(amountText(Money::parse(QStringLiteral("1234567.895")), us), QStringLiteral("1,234,567.90"));
    QCOMPARE(amountText(Money::parse(QStringLiteral("-0.004")), us), QStringLiteral("0.00"));
    QCOMPARE(amountText(std::nullopt, us), QString());
    QCOMPARE(totalText(*Money::parse(QStringLiteral("-1250")), us), QStringLiteral("($1,250.00)"));
    QCOMPARE(totalText(*Money::parse(QStringLiteral("1250")), us), QStringLiteral("1,250.00"));
    QCOMPARE(rateCellText(QStringLiteral("10.05")), QStringLiteral("10.1"));
    QCOMPARE(rateCellText(QStringLiteral("-0.04")), QStringLiteral("0.0"));
    QCOMPARE(rateCellText(QStringLiteral("--")), QStringLiteral("--"));
    QCOMPARE(rateCellText(QString()), QString());
}

// A match must start the comment or follow a blank; "div" inside "individual" fails. The
// characters %, _ and * are taken literally, never as wildcards, so "0.1%" does not match "0.15".
// Case folding also covers non-ASCII letters.
void TestEntryRules::commentSearch_data() {
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("match");
    QTest::newRow("begins") << "Dividend paid" << "div" << true;
    QTest::newRow("word after a blank") << "Q3 dividend" << "div" << true;
    QTest::newRow("inside a word") << "individual" << "div" << false;
    QTest::newRow("percent literally") << "fees of 0.1%" << "0.1%" << true;
    QTest::newRow("percent is no wildcard") << "fees of 0.15" << "0.1%" << false;
    QTest::newRow("underscore literally") << "a_b" << "_" << false;
    QTest::newRow("non-ASCII case") << "Économie" << "écon" << true;
    QTest::newRow("asterisk literally") << "x*y" << "*" << false;
}

void TestEntryRules::commentSearch() {
    QFETCH(QString, comment);
    QFETCH(QString, text);
    QTEST(RateChecks::commentMatches(comment, text), "match");
}

void TestEntryRules::modelsAreSound() {
    TestHome home;
    QVERIFY(home.paths().prepare());
    ScriptedDialogs dialogs;
    std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
    for (auto kind : {AccountRowsModel::Kind::Entries, AccountRowsModel::Kind::Rates}) {
        AccountRowsModel model(kind);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.load(*db, 1);
        // For account 1 of a new file, the full load gives 31 rows and the load with the third
        // argument true gives 3.
        QCOMPARE(model.rowCount(), 31);
        model.load(*db, 1, true);
        QCOMPARE(model.rowCount(), 3);
    }
}

// QTEST_GUILESS_MAIN builds only a core application, enough for models and parsing.
QTEST_GUILESS_MAIN(TestEntryRules)
#include "tst_entryrules.moc"
