/*
 * Builds the explanation of one entry's start rate or period rate from AccountEntries: it finds
 * the balance, collects the investment flows, and records a Reason and stops early when no rate
 * can be formed. Otherwise it solves. solve reruns RateSolver so that the rate matches the stored
 * one, then replaces it by the exact root of ratesSolving nearest to it and grows each flow at
 * that rate. The other methods turn the result into text: the reason, a notice when the stored
 * rate differs, and the table in rows or tab-separated form.
 */
#include "RateExplanation.h"

#include "AccountRates.h"
#include "ExactRoots.h"
#include "RateSolver.h"
#include "RateText.h"
#include "core/money/Dates.h"
#include "core/money/DisplayFormats.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Matches the year length used by the flow-term kernels.
constexpr double DaysAYear = 365.25;

// find gives a negative row when no entry is on that day.
const RateEntry* entryOn(const AccountEntries& entries, qint64 day) {
    const int row = entries.find(day);
    return row < 0 ? nullptr : &entries.rows()[std::size_t(row)];
}

// An investment of zero units is not a flow.
bool isInvestment(const RateEntry& e) { return e.investment && e.investment->units() != 0; }

// Days run over the half-open range [fromDay, beforeDay), in row order. An investment on beforeDay
// is left out because the balance used on that day already has it subtracted.
void addInvestments(RateExplanation& explanation, const AccountEntries& entries, qint64 fromDay, qint64 beforeDay) {
    for (const RateEntry& e : entries.rows())
        if (e.day >= fromDay && e.day < beforeDay && isInvestment(e))
            explanation.flows.push_back({e.day, *e.investment});
}

// balanceUsed is nullopt when netBalance cannot represent the balance less the day's investment.
void setBalance(RateExplanation& explanation, const RateEntry& e) {
    explanation.day = e.day;
    explanation.balance = e.balance;
    explanation.sameDayInvestment = e.investment.value_or(Money());
    explanation.balanceUsed = AccountRates::netBalance(e.balance, e.investment);
}

} // namespace

RateExplanation RateExplanation::ofStartRate(const AccountEntries& entries, qint64 day) {
    RateExplanation explanation;
    explanation.day = day;
    const RateEntry* e = entryOn(entries, day);
    if (!e || !e->balance) {
        explanation.reason = Reason::NoBalance;
        return explanation;
    }
    explanation.storedRate = e->stored.startRate.value_or(QString());
    setBalance(explanation, *e);
    // The lowest day takes in every investment before the balance day.
    addInvestments(explanation, entries, std::numeric_limits<qint64>::min(), day);
    // With no earlier flows, an investment on this very day makes it the first investment day.
    if (explanation.flows.empty())
        explanation.reason = isInvestment(*e) ? Reason::FirstInvestmentDay : Reason::NoInvestmentBefore;
    else if (!explanation.balanceUsed)
        explanation.reason = Reason::BalanceOutOfRange;
    else
        explanation.solve();
    return explanation;
}

RateExplanation RateExplanation::ofPeriodRate(const AccountEntries& entries, qint64 day) {
    RateExplanation explanation;
    explanation.isPeriod = true;
    explanation.day = day;
    const RateEntry* opening = nullptr;
    const RateEntry* closing = nullptr;
    // The opening is the last boundary before the day, and the closing is the first on or after
    // it. Example: with boundaries on 10, 40 and 70, day 40 gives 10 and 40, and day 50 gives 40
    // and 70.
    for (std::size_t i = 0; i < entries.rows().size(); ++i) {
        if (!entries.isBoundary(i))
            continue;
        const RateEntry& e = entries.rows()[i];
        if (e.day < day)
            opening = &e;
        else if (!closing)
            closing = &e;
    }
    const RateEntry* here = entryOn(entries, day);
    if (!opening || !closing || !here) {
        explanation.reason = Reason::NoPeriod;
        return explanation;
    }
    explanation.storedRate = here->stored.periodRate.value_or(QString());
    setBalance(explanation, *closing);
    const std::optional<Money> openingNet = AccountRates::netBalance(opening->balance, opening->investment);
    // The opening net amount comes first, flagged as opening. The opening day's own investment
    // follows it as a separate flow, which tableRows relies on.
    if (openingNet)
        explanation.flows.push_back({opening->day, *openingNet, 0, 0, true});
    // Starting at the opening day adds back the investment that openingNet subtracted; stopping
    // before the closing day leaves out the one that balanceUsed subtracts.
    addInvestments(explanation, entries, opening->day, closing->day);
    if (!openingNet)
        explanation.reason = Reason::OpeningOutOfRange;
    else if (!explanation.balanceUsed)
        explanation.reason = Reason::BalanceOutOfRange;
    else
        explanation.solve();
    return explanation;
}

// Called only once balanceUsed is set; on an invalid solve rate stays nullopt and every grown
// stays 0.
void RateExplanation::solve() {
    std::vector<qint64> days;
    std::vector<Money> amounts;
    for (const ExplainedFlow& f : flows) {
        days.push_back(f.day);
        amounts.push_back(f.amount);
    }
    // The solver the stored rates came from, so the rate is the same one.
    const SolvedRate solved = RateSolver().calculateRate(day, *balanceUsed, days, amounts);
    if (!solved.valid) {
        reason = Reason::NoRateExists;
        return;
    }
    solvedRate = formatRate(solverRateText(solved));
    // Its digits sharpened on the exact equation, so the grown flows add up.
    const std::vector<double> roots = ratesSolving(day, *balanceUsed, days, amounts);
    // With no exact root the solver's own rate is used. With several, the nearest one is chosen:
    // roots 4.99 and 250 around a solver rate of 5.0 give 4.99.
    const double sharp = roots.empty() ? solved.rate
                                       : *std::min_element(roots.begin(), roots.end(), [&solved](double a, double b) {
                                             return std::fabs(a - solved.rate) < std::fabs(b - solved.rate);
                                         });
    rate = sharp;
    for (ExplainedFlow& f : flows) {
        // Years are kept in double here, not narrowed to float as in the kernels.
        f.years = double(day - f.day) / DaysAYear;
        // At an exact root these grown amounts add up to balanceUsed, up to rounding.
        f.grown = f.amount.toDouble() * std::pow(1 + sharp / 100, f.years);
    }
}

double RateExplanation::grownTotal() const {
    double total = 0;
    for (const ExplainedFlow& f : flows)
        total += f.grown;
    return total;
}

QString RateExplanation::reasonText() const {
    switch (reason) {
    case Reason::None:
        return QString();
    case Reason::NoBalance:
        return QStringLiteral("This entry has no balance, so it has no rate.");
    case Reason::NoPeriod:
        return QStringLiteral("This entry lies in no period: a period runs from one checked balance to the next.");
    case Reason::NoInvestmentBefore:
        return QStringLiteral("No investment was made before this balance, so there is nothing to grow into it.");
    case Reason::FirstInvestmentDay:
        return QStringLiteral("This balance is on the day of the first investment: no time has passed for it to grow.");
    case Reason::BalanceOutOfRange:
        return QStringLiteral("The balance less the investment of its day is beyond what an amount can hold.");
    case Reason::OpeningOutOfRange:
        return QStringLiteral("The opening balance less the investment of its day is beyond what an amount can hold.");
    case Reason::NoRateExists:
        return QStringLiteral("No rate between -100 % and 1,000,000 % a year grows these flows into this balance.");
    }
    return QString();
}

QString RateExplanation::staleText(const QLocale& locale) const {
    // The rates are compared as stored text. With any reason set, or with equal text, nothing is
    // said.
    if (reason != Reason::None || solvedRate == storedRate)
        return QString();
    // Numeric text is shown with two decimals in the locale; anything else, such as "--", is
    // quoted as it stands.
    const auto percent = [&locale](const QString& stored) {
        bool number = false;
        const double rate = stored.toDouble(&number);
        return number ? locale.toString(rate, 'f', 2) + QStringLiteral(" %") : QStringLiteral("\"%1\"").arg(stored);
    };
    return QStringLiteral("The stored rate is %1, but these flows give %2: Refresh Rates on the Entries tab "
                          "recomputes it.")
        .arg(percent(storedRate), percent(solvedRate));
}

QStringList RateExplanation::headers(const QLocale& locale) const {
    return {QStringLiteral("Flow"), QStringLiteral("Date"), QStringLiteral("Amount"), QStringLiteral("Years"),
            QStringLiteral("Grown to ") + shortDateText(QDate::fromJulianDay(day), locale)};
}

std::vector<QStringList> RateExplanation::tableRows(const QLocale& locale) const {
    const auto date = [&locale](qint64 d) { return shortDateText(QDate::fromJulianDay(d), locale); };
    std::vector<QStringList> rows;
    for (std::size_t i = 0; i < flows.size(); ++i) {
        const ExplainedFlow& f = flows[i];
        // The period's first investment on its opening day counts apart.
        const bool openingNet = f.opening && i + 1 < flows.size() && flows[i + 1].day == f.day;
        const QString flow = !f.opening  ? QStringLiteral("Investment")
                             : openingNet ? QStringLiteral("Opening balance less that day's investment")
                                          : QStringLiteral("Opening balance");
        // The years and grown columns stay blank without a rate.
        rows.push_back({flow, date(f.day),
                        amountText(f.amount, locale), rate ? locale.toString(f.years, 'f', 4) : QString(),
                        rate ? locale.toString(f.grown, 'f', 2) : QString()});
    }
    if (rate)
        rows.push_back({QStringLiteral("Total grown"), QString(), QString(), QString(),
                        locale.toString(grownTotal(), 'f', 2)});
    // These two rows appear only when an investment on the balance day was subtracted.
    if (balance && sameDayInvestment != Money()) {
        rows.push_back({QStringLiteral("Balance"), date(day), amountText(balance, locale), QString(), QString()});
        rows.push_back({QStringLiteral("Less the investment of its day"), date(day),
                        amountText(sameDayInvestment, locale), QString(), QString()});
    }
    // Put in the last column so that it sits under Total grown for comparison.
    if (balanceUsed)
        rows.push_back({QStringLiteral("Balance used"), date(day), QString(), QString(), amountText(balanceUsed, locale)});
    // Six decimals show the rate before it is rounded to its stored form.
    if (rate)
        rows.push_back({QStringLiteral("Rate"), QString(), QString(), QString(),
                        locale.toString(*rate, 'f', 6) + QStringLiteral(" %")});
    return rows;
}

QString RateExplanation::tabSeparated(const QLocale& locale) const {
    QStringList lines{headers(locale).join(QLatin1Char('\t'))};
    for (const QStringList& row : tableRows(locale))
        lines << row.join(QLatin1Char('\t'));
    // Each line, the last one included, ends in a newline.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
