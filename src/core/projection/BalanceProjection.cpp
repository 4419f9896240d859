/*
 * Projects a balance month by month over a number of years. makeProjection makes one row per
 * month, and growPeriod compounds the balance and adds the regular amount when an investment is
 * due. applyTax takes a share of each year's gain at the turn of the year. The balance grows as a
 * double and is rounded to Money for rows, gain and tax. An overflow_error zeroes the figures and
 * marks the projection overflowed, after which rows carry no amounts.
 */
#include "BalanceProjection.h"

#include "core/money/Dates.h"

#include <cmath>
#include <stdexcept>

namespace {

// One compounding choice: the periods a year, whether 1 + r/k is formed in float, and the lowest
// rate accepted. That rate is -100 times the periods, so 1 + r/k never goes below zero.
struct Frequency {
    QString name;
    double periods;       // a year
    bool singleBase;      // 1 + r/k held in single precision
    double lowestRate;    // percent accepted by the screen
};

const std::vector<Frequency>& frequencies() {
    static const std::vector<Frequency> table = {
        {QStringLiteral("Yearly"), 1, true, -100},          {QStringLiteral("Half-Yearly"), 2, true, -200},
        {QStringLiteral("Quarterly"), 4, true, -400},       {QStringLiteral("Bimonthly"), 6, true, -600},
        {QStringLiteral("Monthly"), 12, true, -1200},       {QStringLiteral("Biweekly"), 26.089, false, -2608.9},
        {QStringLiteral("Weekly"), 52.178, false, -5217.8}, {QStringLiteral("Daily"), 365.25, false, -36525}};
    return table;
}

const QString Continuous = QStringLiteral("Continuously");

// Growth is floating point; money is Currency, and leaving its range is
// the overflow failure.
Money currency(double value) { return Money::fromDouble(value); }

} // namespace

const QStringList& BalanceProjection::compoundings() {
    static const QStringList names = [] {
        QStringList list;
        for (const Frequency& f : frequencies())
            list << f.name;
        return list << Continuous;
    }();
    return names;
}

const QStringList& BalanceProjection::intervals() {
    static const QStringList names = {QStringLiteral("Every month"), QStringLiteral("Every two months"),
                                      QStringLiteral("Every quarter"), QStringLiteral("Every six months"),
                                      QStringLiteral("Every year")};
    return names;
}

std::optional<double> BalanceProjection::lowestRate(const QString& compounding) {
    for (const Frequency& f : frequencies())
        if (f.name == compounding)
            return f.lowestRate;
    return std::nullopt;
}

QDate BalanceProjection::nextInvestmentDate(const QDate& date) const {
    static const int months[] = {1, 2, 3, 6, 12};
    // An interval not among the names gives a date far past any period, so no later investment
    // falls due.
    const qsizetype index = intervals().indexOf(interval);
    if (index < 0)
        return QDate(9999, 1, 1);
    // Counted from the first of the month: 15 March with Every quarter gives 1 June.
    return QDate(date.year(), date.month(), 1).addMonths(months[index]);
}

void BalanceProjection::overflowed() {
    m_balance = 0;
    m_moneyIn = Money();
    m_gain = Money();
    m_overflow = true;
}

void BalanceProjection::growPeriod(int months, bool investmentDue) {
    try {
        const double t = months / 12.0;
        // The rate is held in float, and Yearly to Bimonthly form 1 + r/k in float too; these
        // precisions decide the last cents of a row.
        const float r = ratePercent / 100.0f;
        double growth = 1;
        if (compounding == Continuous) {
            growth = std::exp(double(r) * t);
        } else {
            // An unknown name matches nothing and leaves growth at 1, so the balance only takes
            // investments.
            for (const Frequency& f : frequencies()) {
                if (f.name != compounding)
                    continue;
                const double base = f.singleBase ? double(1.0f + r / float(f.periods)) : 1.0 + double(r) / f.periods;
                growth = std::pow(base, f.periods * t);
            }
        }
        // A fractional power of a negative base is a failure, but no overflow:
        // the period ends with nothing changed.
        if (std::isnan(growth))
            return;
        m_balance *= growth;
        // Gain is the same before or after an investment, since balance and money in both rise by
        // it.
        m_gain = currency(m_balance) - m_moneyIn;
        if (investmentDue) {
            m_moneyIn = m_moneyIn + regularAmount;
            m_investedSinceTax = m_investedSinceTax + regularAmount;
            // The balance is rounded to Money before the amount is added.
            m_balance = (currency(m_balance) + regularAmount).toDouble();
        }
        m_balanceCy = currency(m_balance);
    } catch (const std::overflow_error&) {
        overflowed();
    }
}

void BalanceProjection::applyTax() {
    try {
        // The first year is measured from the start balance, later ones from what was left after
        // the last tax. A taxed balance of exactly zero also falls back to the start balance.
        const Money base = m_taxedBalance != Money() ? m_taxedBalance : startBalance;
        const Money taxable = currency(m_balance) - base - m_investedSinceTax;
        // A loss is never taxed nor carried into the next year.
        Money tax;
        if (taxable > Money()) {
            std::int64_t units = 0;
            // taxPercent is made an integer and the product is checked for overflow before being
            // scaled back: 50.00 taxable at 25 percent gives 12.50.
            if (__builtin_mul_overflow(taxable.units(), std::int64_t(taxPercent), &units))
                throw std::overflow_error("Overflow");
            tax = currency(double(units) / Money::Scale / 100);
        }
        m_lastTax = tax;
        m_taxedBalance = currency(m_balance) - tax;
        m_balanceCy = m_taxedBalance;
        m_balance = m_balanceCy.toDouble();
        m_gain = currency(m_balance) - m_moneyIn;
        m_investedSinceTax = Money();
    } catch (const std::overflow_error&) {
        overflowed();
    }
}

std::vector<BalanceProjection::Row> BalanceProjection::makeProjection() {
    m_balance = startBalance.toDouble();
    m_moneyIn = startBalance;
    QDate periodStart = startDate;
    // Early enough that the first pass finds an investment due, for any later start.
    QDate nextInvestment(1899, 12, 30);
    bool firstRow = true;
    const int startMonth = startDate.month();
    const int periods = years * 12;
    std::vector<Row> rows;
    rows.reserve(std::size_t(periods) + 1);
    for (int i = 0; i <= periods; ++i) {
        const QDate periodEnd = i == 0 ? periodStart : periodStart.addMonths(1);
        bool investmentDue = false;
        if (nextInvestment <= periodStart) {
            investmentDue = true;
            nextInvestment = nextInvestmentDate(periodStart);
            // The first row only sets the schedule, a month earlier than nextInvestmentDate. A
            // start on 15 January with Every month sets 1 January, so the second row, the first
            // month grown, already adds an investment.
            if (firstRow) {
                investmentDue = false;
                nextInvestment = nextInvestment.addMonths(-1);
            }
        }
        growPeriod(i == 0 ? 0 : 1, investmentDue);
        Row row{};
        // True for the row whose period starts in December: a start in March gives i = 10, the row
        // ending in January, labelled Year 1.
        const bool december = (startMonth + i - 1) % 12 == 0;
        if (december && !firstRow) {
            applyTax();
            row.taxed = true;
            row.tax = m_overflow ? Amount() : Amount(m_lastTax);
        }
        if (december || firstRow) {
            row.yearRow = true;
            row.label = QStringLiteral("Year %1").arg(firstRow ? 0 : (startMonth + i - 1) / 12);
            firstRow = false;
        } else {
            row.label = shortDateText(periodEnd);
        }
        if (!m_overflow) {
            row.balance = m_balanceCy;
            row.investment = m_moneyIn;
            row.gain = m_gain;
        }
        rows.push_back(row);
        periodStart = periodEnd;
    }
    return rows;
}
