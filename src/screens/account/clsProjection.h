#pragma once

#include "platform/Money.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// Projects a balance month by month: growth at an estimated rate with one of
// nine compounding frequencies, an optional regular investment, and a tax on
// each calendar year's gain. Money is exact Currency after each growth step;
// an amount that leaves its range turns the rest into "--".
class clsProjection {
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
    QDate StartDate;     // first day of the start month
    QString RegInterval; // "Every month" ... "Every year"; anything else: none
    Money RegAmount;
    int Years = 0;
    QString Compounding; // "Yearly" ... "Continously"; anything else: no growth
    int TaxPercent = 0;
    float RatePercent = 0;
    Money StartBalance;

    // Results of the last projection.
    Amount TotalGain() const { return m_overflow ? Amount() : Amount(m_gain); }
    Amount TotalInvestment() const { return m_overflow ? Amount() : Amount(m_moneyIn); }
    Amount FinalBalance() const { return m_overflow ? Amount() : Amount(m_balanceCy); }

    QDate NextInvestmentDate(const QDate& date) const;
    // One row a period: Years × 12 + 1 rows, the first "Year 0".
    std::vector<Row> MakeProjection();

    // The lowest rate each compounding accepts, in percent; nullopt: none.
    static std::optional<double> LowestRate(const QString& compounding);
    static const QStringList& Compoundings();
    static const QStringList& Intervals();

private:
    void GrowPeriod(int months, bool investmentDue);
    void ApplyTax();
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
