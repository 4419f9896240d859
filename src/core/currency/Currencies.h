#pragma once

#include "core/money/Money.h"
#include "core/storage/Database.h"

#include <QDate>
#include <QStringList>

#include <optional>
#include <vector>

// Currencies and conversion: an amount B of a currency with factor F (units
// per U.S. dollar) is worth B / F × T in a currency with factor T. Figures are
// exact until they are formatted.
class Currencies {
public:
    explicit Currencies(Database& db) : m_db(db) {}

    // "" when the account has no currency. Throws DbError for no such account.
    QString accountCurrency(int accountKey);
    QStringList currencyCodes();

    enum class ListKind { All = 0, Marked = 1 };
    enum class BalanceOrder { AccountName, LastBalanceDate, Currency, LastBalance, Converted };
    struct BalanceRow {
        int accountKey;
        bool marked;
        QString accountName;
        QDate date;
        QString currency;
        QString balance;   // "#,##0.00" in the account's currency
        QString converted; // the same in the target currency
        std::optional<qint64> convertedCents; // nullopt for "--" or no conversion
    };
    // Every account's latest balance; accounts without a currency or a
    // balance are absent. Throws DbError for a target that is no currency.
    std::vector<BalanceRow> netBalanceList(const QString& target, ListKind kind, BalanceOrder order,
                                           bool descending);
    // The marked accounts' latest balances in the target currency, as
    // "###,###.00" and a blank; a single blank when none is marked.
    QString netBalanceTotal(const QString& target);
    struct NetBalance {
        bool anyMarked = false;
        std::optional<qint64> cents; // nullopt beyond what an amount holds
    };
    NetBalance netBalance(const QString& target);
    // As netBalanceTotal shows it.
    static QString netBalanceText(const NetBalance& net);
    // The marked accounts' net balance on each day one of them has a
    // balance: each account's last balance on or before it, converted as
    // netBalance converts the latest. A day whose sum an amount cannot hold
    // is left out.
    struct DatedCents {
        qint64 day = 0;
        qint64 cents = 0;
        bool operator==(const DatedCents&) const = default;
    };
    std::vector<DatedCents> netBalanceHistory(const QString& target);

    enum class CurrencyKind { InUse = 1, All = 2 };
    enum class CurrencyOrder { None, Code, Description, Rate, UpdateDate };
    struct CurrencyRow {
        QString code;
        QString name;
        Money factor;
        std::optional<QDate> updated;
    };
    std::vector<CurrencyRow> currencyList(CurrencyKind kind, CurrencyOrder order, bool descending);

    struct AccountCurrencyRow {
        int accountKey;
        QString accountName;
        QString code;
        QString name;
    };
    // Every named account that has a currency.
    std::vector<AccountCurrencyRow> accountCurrencyList();

    // The conversion of one amount, in hundredths rounded half away from zero;
    // nullopt when it is beyond what an amount can hold.
    static std::optional<qint64> convertedCents(Money balance, Money factor, Money target);

private:
    Money targetFactor(const QString& target);

    Database& m_db;
};
