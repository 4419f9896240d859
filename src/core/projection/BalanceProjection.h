#pragma once

#include "core/money/Money.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// Projects a balance month by month: growth at an estimated rate with one of
// nine compounding frequencies, an optional regular investment, and a tax on
// each calendar year's gain. Money is exact Currency after each growth step;
// an amount that leaves its range turns the rest into "--".
class BalanceProjection {
public:
    // nullopt stands for "--": an amount left the Currency range.
    using Amount = std::optional<Money>;

    struct Row {
        QString label;   // "Year " + n, or the period's end date
        bool yearRow;    // outline level 0; month rows are level 1 under it
        Amount investment;
        Amount gain;
        Amount balance;
        bool taxed;      // a December row after the first: the year's tax
        Amount tax;
    };

    // Inputs.
    QDate startDate;     // first day of the start month
    QString interval; // "Every month" ... "Every year"; anything else: none
    Money regularAmount;
    int years = 0;
    QString compounding; // "Yearly" ... "Continuously"; anything else: no growth
    int taxPercent = 0;
    float ratePercent = 0;
    Money startBalance;

    // Results of the last projection.
    Amount totalGain() const { return m_overflow ? Amount() : Amount(m_gain); }
    Amount totalInvestment() const { return m_overflow ? Amount() : Amount(m_moneyIn); }
    Amount finalBalance() const { return m_overflow ? Amount() : Amount(m_balanceCy); }

    QDate nextInvestmentDate(const QDate& date) const;
    // One row a period: years × 12 + 1 rows, the first "Year 0".
    std::vector<Row> makeProjection();

    // The lowest rate each compounding accepts, in percent; nullopt: none.
    static std::optional<double> lowestRate(const QString& compounding);
    static const QStringList& compoundings();
    static const QStringList& intervals();

private:
    void growPeriod(int months, bool investmentDue);
    void applyTax();
    void overflowed();

    double m_balance = 0;
    Money m_balanceCy;
    Money m_taxedBalance;
    Money m_lastTax;
    Money m_moneyIn;
    Money m_gain;
    Money m_investedSinceTax;
    bool m_overflow = false;
};
