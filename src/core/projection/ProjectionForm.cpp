/*
 * Turns the projection tab's text boxes into a BalanceProjection. defaults() fills the boxes from
 * the account's newest stored balance. check() validates and tidies the texts in a fixed order and
 * returns the first refusal. projection() then reads the checked texts into engine inputs. check()
 * belongs before projection(), because projection() reads any unreadable text as 0 instead of
 * refusing it.
 */
#include "ProjectionForm.h"

#include "core/money/TypedNumbers.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <cmath>

namespace {

// The rate is bounded between minus and plus one million, written as whole Money units so
// readNumber can test it like an amount.
const NumberRule RateRule{1, Money::fromUnits(-1'000'000 * Money::Scale), Money::fromUnits(1'000'000 * Money::Scale)};
// The tax is bounded between zero and 100.
const NumberRule TaxRule{1, Money(), Money::fromUnits(100 * Money::Scale)};

// A box already checked: its number, or 0 when empty.
double numberOf(const QString& text, const NumberRule& rule) {
    // Only for texts that already passed check(): any value readNumber cannot give falls back to
    // Money(), read here as 0.
    return readNumber(text, rule).value.value_or(Money()).toDouble();
}

// Keyed by compounding name, and used only once lowestRate has refused the rate. value() on a name
// that is not listed gives an empty text, leaving only the "enter again" line.
const QHash<QString, QString>& rateMessages() {
    static const QHash<QString, QString> messages = {
        {QStringLiteral("Yearly"), QStringLiteral("The rate can never be less than -100% for compounded yearly.")},
        {QStringLiteral("Half-Yearly"), QStringLiteral("The rate can never be less than -200% for compounded half-yearly.")},
        {QStringLiteral("Quarterly"), QStringLiteral("The rate can never be less than -400% for compounded quarterly.")},
        {QStringLiteral("Bimonthly"), QStringLiteral("The rate can never be less than -600% for compounded bimonthly.")},
        {QStringLiteral("Monthly"), QStringLiteral("The rate can never be less than -1200% for compounded monthly.")},
        {QStringLiteral("Biweekly"), QStringLiteral("The rate can never be less than -2608.9% for compounded biweekly.")},
        {QStringLiteral("Weekly"), QStringLiteral("The rate can never be less than -5217.8% for compounded weekly.")},
        {QStringLiteral("Daily"), QStringLiteral("The rate can never be less than -36525% for compounded daily.")}};
    return messages;
}

// A whole number, halves to even, as a 16-bit value is read.
int wholeNumber(const QString& text) {
    // NaN and anything from ±32767.5 outward fail the test below and give 0. For example "32767.4"
    // gives 32767, "-32767.5" gives 0, and "2.5" gives 2.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !(std::fabs(value) < 32767.5))
        return 0;
    return int(std::nearbyint(value));
}

} // namespace

ProjectionForm ProjectionForm::defaults(Database& db, int accountKey, const QDate& today) {
    ProjectionForm form;
    form.years = QStringLiteral("10");
    form.compounding = BalanceProjection::compoundings().first();
    QDate from = today;
    form.startBalance = QStringLiteral("0");
    form.rate = QStringLiteral("0");
    // The newest dated row of the account that holds a balance; without one, the start stays at
    // today with a balance and rate of 0.
    QSqlQuery latest = db.query(QStringLiteral("SELECT DT, BLNCE, RT FROM RATE WHERE ACCT_KY = ? AND BLNCE IS NOT NULL "
                                               "ORDER BY DT DESC LIMIT 1"),
                                {accountKey});
    if (latest.next()) {
        from = QDate::fromString(latest.value(0).toString(), Qt::ISODate);
        form.startBalance = numberText(*Money::fromSql(latest.value(1)), 2);
        bool numeric = false;
        const double rate = latest.value(2).toString().toDouble(&numeric);
        // The stored rate is shown to one decimal in the user's locale, e.g. 5.26 becomes 5.3; a
        // rate that is not numeric shows "0".
        form.rate = numeric ? QLocale().toString(std::round(rate * 10) / 10, 'f', 1) : QStringLiteral("0");
    }
    // The month after: a December runs on into January of the next year.
    const QDate next = QDate(from.year(), from.month(), 1).addMonths(1);
    form.month = next.month();
    form.year = QString::number(next.year());
    return form;
}

ProjectionForm::Check ProjectionForm::check() {
    if (rate.trimmed().isEmpty())
        rate = QStringLiteral("0");
    const struct {
        QString* text;
        const NumberRule& rule;
        QString what;
        Refused refused;
    } numbers[] = {{&startBalance, AmountRule, QStringLiteral("The starting balance"), Refused::StartBalance},
                   {&rate, RateRule, QStringLiteral("The estimated rate"), Refused::Rate},
                   {&tax, TaxRule, QStringLiteral("The tax"), Refused::Tax},
                   {&amount, AmountRule, QStringLiteral("The regular amount"), Refused::Amount}};
    // Boxes are tested in this table's order, and only the first refusal is reported. A refusal
    // returns before the empty boxes are filled with "0".
    for (const auto& number : numbers)
        if (const TypedNumber typed = readNumber(*number.text, number.rule); typed.problem != TypedNumber::Problem::None)
            return {number.refused, numberRefusal(number.what, typed, number.rule)};
    const std::optional<double> lowest = BalanceProjection::lowestRate(compounding);
    // A compounding without a lowest rate skips this test. A rate below the lowest is refused, and
    // its box is emptied for re-entry.
    if (lowest && numberOf(rate, RateRule) < *lowest) {
        const QString message = rateMessages().value(compounding) +
                                QStringLiteral("\r\nPlease enter the rate again.");
        rate.clear();
        return {Refused::Rate, message};
    }
    // A count of years or a year is read whole, never guessed from other text.
    static const QRegularExpression wholeNumber(QStringLiteral("^\\s*\\d*\\s*$"));
    if (!wholeNumber.match(years).hasMatch())
        return {Refused::Years, QStringLiteral("The number of years is not a whole number.")};
    if (!wholeNumber.match(year).hasMatch())
        return {Refused::StartYear, QStringLiteral("The starting year is not a whole number.")};
    // Exactly 100 years is accepted and 101 refused. A blank box reads as 0 here.
    if (years.trimmed().toDouble() > 100) {
        years.clear();
        return {Refused::Years, QStringLiteral("The program cannot make a projection for more than 100 years.\r\n"
                                               "Please enter the number of years again.")};
    }
    // Reached only when every check passed, so the screen shows "0" in these boxes.
    for (QString* box : {&amount, &tax, &years, &startBalance})
        if (box->trimmed().isEmpty())
            *box = QStringLiteral("0");
    return {};
}

BalanceProjection ProjectionForm::projection() const {
    BalanceProjection p;
    // An unreadable year gives wholeNumber 0, and QDate has no year 0, so that case falls into the
    // date below.
    p.startDate = QDate(wholeNumber(year), month, 1);
    if (!p.startDate.isValid())
        p.startDate = QDate(1899, 12, 30); // a year that is no number stays at the engine's zero date
    p.ratePercent = float(numberOf(rate, RateRule));
    p.regularAmount = readNumber(amount).value.value_or(Money());
    p.interval = interval;
    p.startBalance = readNumber(startBalance).value.value_or(Money());
    // The tax percentage is rounded to a whole number, halves going to even, so 12.5 becomes 12.
    p.taxPercent = int(std::nearbyint(numberOf(tax, TaxRule)));
    // Negative counts become 0 years.
    p.years = std::max(0, wholeNumber(years));
    p.compounding = compounding;
    return p;
}
