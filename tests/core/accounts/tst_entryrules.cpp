/*
 * Checks the rules for typing and showing entry values, and the models that list an account's
 * rows. readNumber with numberRefusal reads amounts under AmountRule in the US and German locales.
 * amountText and rateCellText format figures for display, and RateChecks::commentMatches searches
 * comments. Two tests load AccountRowsModel from a data file in a temporary home. One runs Qt's
 * QAbstractItemModelTester over full and checked-only loads. The other compares every row the
 * model yields with the same RATE rows read straight from the database, including after a row is
 * deleted and after the database is closed.
 */
#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/accounts/AccountRowsModel.h"
#include "core/accounts/RateChecks.h"
#include "core/money/DisplayFormats.h"
#include "core/money/TypedNumbers.h"
#include "core/storage/DataFile.h"

#include <QAbstractItemModelTester>
#include <QTest>

class TestEntryRules : public QObject {
    Q_OBJECT
private slots:
    void typedAmounts_data();
    void typedAmounts();
    void displayFormats();
    void commentSearch_data();
    void commentSearch();
    void modelsAreSound();
    void modelsReadRowsAsAsked();
};

void TestEntryRules::typedAmounts_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // plain text, "" for an empty box, or the refusal
    // Blanks alone count as an empty box: there is no problem and no value, so the stored text is
    // empty rather than zero.
    QTest::newRow("empty") << "en_US" << "  " << "";
    QTest::newRow("plain") << "en_US" << "1234.5" << "1234.5";
    QTest::newRow("grouped") << "en_US" << "1,234.50" << "1234.5";
    // A missing leading zero and, below, a trailing decimal point are both accepted; the value's
    // plain text shows "-0.5" and "12".
    QTest::newRow("no leading zero") << "en_US" << "-.5" << "-0.5";
    QTest::newRow("trailing point") << "en_US" << "12." << "12";
    QTest::newRow("German comma") << "de_DE" << "1234,5" << "1234.5";
    QTest::newRow("German grouped") << "de_DE" << "1.234,50" << "1234.5";
    // In German "." is the group separator, so "12.34" is a misplaced group. The refusal shows the
    // expected format in the user's locale, 1.234,56, just as the US rows show 1,234.56.
    QTest::newRow("German point in the wrong place") << "de_DE" << "12.34"
        << "The balance is not a number. Type it as 1.234,56.";
    QTest::newRow("English style in German") << "de_DE" << "1,234.50"
        << "The balance is not a number. Type it as 1.234,56.";
    // Exponents, a lone sign, a lone point and groups of other than three digits are all refused
    // as not a number.
    QTest::newRow("exponent") << "en_US" << "1e5" << "The balance is not a number. Type it as 1,234.56.";
    QTest::newRow("lone minus") << "en_US" << "-" << "The balance is not a number. Type it as 1,234.56.";
    QTest::newRow("lone point") << "en_US" << "." << "The balance is not a number. Type it as 1,234.56.";
    QTest::newRow("misplaced group") << "en_US" << "12,34" << "The balance is not a number. Type it as 1,234.56.";
    // In the US locale "1.234" reads as three decimals, which gets its own message instead of
    // being refused as not a number.
    QTest::newRow("three decimals") << "en_US" << "1.234" << "The balance takes at most 2 decimals.";
    // Fifteen digits exceed the largest amount, 999,999,999,999.99, which has twelve digits before
    // the point.
    QTest::newRow("too large") << "en_US" << "999999999999999"
        << "The balance must lie between -999,999,999,999.99 and 999,999,999,999.99.";
    // Even a number too long to be held as an amount at all gets the range message, not the
    // not-a-number one.
    QTest::newRow("beyond any amount") << "en_US" << "99999999999999999999"
        << "The balance must lie between -999,999,999,999.99 and 999,999,999,999.99.";
    // The bound itself is accepted, with its group separators removed.
    QTest::newRow("largest") << "en_US" << "-999,999,999,999.99" << "-999999999999.99";
}

void TestEntryRules::typedAmounts() {
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    const TypedNumber number = readNumber(typed, AmountRule, QLocale(locale));
    // A refused entry yields its message; an accepted one yields the value's plain text, or an
    // empty string when the box was empty.
    const QString stored = number.problem != TypedNumber::Problem::None
                               ? numberRefusal(QStringLiteral("The balance"), number, AmountRule, QLocale(locale))
                               : number.value ? number.value->toPlainString() : QString();
    QTEST(stored, "stored");
    // The round trip covers every accepted row: formatting with 2 decimals in the same locale and
    // reading that text back must give the same value.
    if (number.value) // shown as it reads back
        QCOMPARE(readNumber(numberText(*number.value, 2, QLocale(locale)), AmountRule, QLocale(locale)).value, number.value);
}

void TestEntryRules::displayFormats() {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Amounts are shown rounded to 2 decimals: 1234567.895 becomes 1,234,567.90.
    QCOMPARE(amountText(Money::parse(QStringLiteral("1234567.895")), us), QStringLiteral("1,234,567.90"));
    // -0.004 rounds to zero and is shown without a minus sign.
    QCOMPARE(amountText(Money::parse(QStringLiteral("-0.004")), us), QStringLiteral("0.00"));
    QCOMPARE(amountText(std::nullopt, us), QString());
    QCOMPARE(amountText(Money::parse(QStringLiteral("-1250")), us), QStringLiteral("-1,250.00"));
    // Rate cells get one decimal: 10.05 becomes 10.1, and -0.04 becomes "0.0" with no sign. The
    // "--" marker and empty text pass through unchanged.
    QCOMPARE(rateCellText(QStringLiteral("10.05"), us), QStringLiteral("10.1"));
    QCOMPARE(rateCellText(QStringLiteral("-0.04"), us), QStringLiteral("0.0"));
    QCOMPARE(rateCellText(QStringLiteral("--"), us), QStringLiteral("--"));
    QCOMPARE(rateCellText(QString(), us), QString());
    const QLocale german(QLocale::German, QLocale::Germany);
    QCOMPARE(amountText(Money::parse(QStringLiteral("-60000.75")), german), QStringLiteral("-60.000,75"));
    QCOMPARE(rateCellText(QStringLiteral("10.05"), german), QStringLiteral("10,1"));
}

// A match must begin the comment or begin a word that follows a blank; matching is case-blind and
// takes the typed text literally.
void TestEntryRules::commentSearch_data() {
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("match");
    QTest::newRow("begins") << "Dividend paid" << "div" << true;
    QTest::newRow("word after a blank") << "Q3 dividend" << "div" << true;
    QTest::newRow("inside a word") << "individual" << "div" << false;
    // "%" is an ordinary character here: "0.1%" matches a word starting "0.1%", but not "0.15".
    QTest::newRow("percent literally") << "fees of 0.1%" << "0.1%" << true;
    QTest::newRow("percent is no wildcard") << "fees of 0.15" << "0.1%" << false;
    // "_" and "*" match nothing in these comments because they stand inside a word, which would
    // not hold if either acted as a wildcard.
    QTest::newRow("underscore literally") << "a_b" << "_" << false;
    // Case is ignored for non-ASCII letters too, so "écon" finds "Économie".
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
    // Both kinds of model are checked, each under its own tester, which reports any model
    // inconsistency as a test failure.
    for (auto kind : {AccountRowsModel::Kind::Entries, AccountRowsModel::Kind::Rates}) {
        AccountRowsModel model(kind);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // In a new file, account key 1 holds 31 entries, 3 of them checked; the third argument
        // asks for the checked ones only.
        model.load(db, 1);
        QCOMPARE(model.rowCount(), 31);
        model.load(db, 1, true);
        QCOMPARE(model.rowCount(), 3);
    }
}

void TestEntryRules::modelsReadRowsAsAsked() {
    TestHome home;
    // The tests below index row 1237, so this home's account 1 must hold at least 1238 entries.
    makeLargeHome(home);
    ScriptedDialogs dialogs;
    std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
    // Entries dated on the first of a month are given a balance of twice their investment and
    // checked, so that the checked-only load has balanced rows.
    db->exec(QStringLiteral("UPDATE RATE SET BLNCE = PRNCPL * 2, FLG = -1 WHERE ACCT_KY = 1 AND DT LIKE '%-01'"));
    // Reads the expected rows as date, investment, balance and comment text, newest first like the
    // model. The first parameter is bound to 0 to take all rows, or 1 to keep only checked ones.
    const auto stored = [&db](bool checkedOnly) {
        QStringList rows;
        db->forEachRow(QStringLiteral("SELECT DT, PRNCPL, BLNCE, CMNT FROM RATE WHERE ACCT_KY = 1 AND (? = 0 OR FLG = -1) "
                                      "ORDER BY DT DESC"),
                       {checkedOnly ? 1 : 0}, [&rows](const SqlRow& r) {
                           rows << QStringList{r.text(0), r.text(1), r.text(2), r.text(3)}.join(QLatin1Char('|'));
                       });
        return rows;
    };
    // Renders a model row in the same shape as the stored rows. Amounts appear as their integer
    // units, which is how they are stored, and a missing amount appears as empty text.
    const auto shown = [](const AccountRowsModel& model, int row) {
        const AccountRowsModel::Row& r = model.row(row);
        const auto units = [](const std::optional<Money>& m) { return m ? QString::number(m->units()) : QString(); };
        return QStringList{r.date.toString(Qt::ISODate), units(r.investment), units(r.balance), r.comment}.join(
            QLatin1Char('|'));
    };
    // Each mode gets a fresh model, and every row is compared.
    for (const bool checkedOnly : {false, true}) {
        AccountRowsModel model(AccountRowsModel::Kind::Rates);
        model.load(db, 1, checkedOnly);
        const QStringList expected = stored(checkedOnly);
        QCOMPARE(model.rowCount(), expected.size());
        // From the oldest back, across every page's edges.
        for (int row = model.rowCount() - 1; row >= 0; --row)
            QCOMPARE(shown(model, row), expected[row]);
    }
    // An entry deleted after the load, in a page not read yet: its row shows
    // its date only, and no row shows another's values.
    AccountRowsModel model(AccountRowsModel::Kind::Entries);
    // The model is loaded before the deletion below, so its row count and dates still include the
    // deleted entry.
    model.load(db, 1);
    const QStringList before = stored(false);
    const int gone = 1234;
    // Deletes the entry at row 1234, found by its date.
    db->exec(QStringLiteral("DELETE FROM RATE WHERE ACCT_KY = 1 AND DT = ?"), {before[gone].section(QLatin1Char('|'), 0, 0)});
    // Rows 1231 to 1237 are compared: the deleted row keeps only its date, and its neighbours keep
    // their own values.
    for (int row = gone - 3; row <= gone + 3; ++row)
        QCOMPARE(shown(model, row), row == gone ? before[row].section(QLatin1Char('|'), 0, 0) + QStringLiteral("|||")
                                                : before[row]);
    // Once the data file is closed, a page not read yet shows its dates only.
    db.reset();
    // The last row lies in a page not read before the close. Its date, known since the load, is
    // still shown, with empty values.
    QCOMPARE(shown(model, model.rowCount() - 1), before.last().section(QLatin1Char('|'), 0, 0) + QStringLiteral("|||"));
}

QTEST_GUILESS_MAIN(TestEntryRules)
#include "tst_entryrules.moc"
