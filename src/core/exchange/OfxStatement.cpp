#include "OfxStatement.h"

#include "core/money/Money.h"

#include <QDateTime>
#include <QFile>

#include <libofx/libofx.h>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>

namespace OfxStatement {

namespace {

QDate dateOf(time_t when) { return QDateTime::fromSecsSinceEpoch(when).date(); }

// One entry a day: the day's amounts added up, the statement's balance on its day.
struct Day {
    std::optional<Money> amount;
    std::optional<Money> balance;
    QStringList texts;
};

struct Collected {
    std::map<QDate, Day> days;
    std::optional<QDate> balanceDay; // of the statement's balance
    std::optional<Money> balance;
    std::optional<QDate> positionsDay; // the latest price date of the securities held
    std::optional<Money> positionsValue;
    bool outOfRange = false;
};

std::optional<Money> moneyOf(double value, Collected& collected) {
    try {
        return Money::fromDouble(value);
    } catch (const std::overflow_error&) {
        collected.outOfRange = true;
        return std::nullopt;
    }
}

// An investment statement follows the securities held: a buy (and a fee
// paid for them) is money put in, a sale or income paid out is money taken
// out. Reinvested income stays in, and cash moved in or out of the broker's
// cash account is not the securities'.
std::optional<double> moneyIn(const OfxTransactionData& data) {
    if (!data.invtransactiontype_valid)
        return data.amount;
    if (data.invtransactiontype == OFX_REINVEST || data.invtransactiontype == OFX_INVBANKTRAN)
        return std::nullopt;
    return -data.amount;
}

int transactionRead(const OfxTransactionData data, void* into) {
    auto* collected = static_cast<Collected*>(into);
    // A trade's date is when it was made; a bank's, when it was booked.
    const bool dated = data.date_posted_valid || data.date_initiated_valid;
    const std::optional<double> amount = data.amount_valid ? moneyIn(data) : std::nullopt;
    if (!dated || !amount)
        return 0;
    Day& day = collected->days[dateOf(data.date_posted_valid ? data.date_posted : data.date_initiated)];
    if (const std::optional<Money> money = moneyOf(*amount, *collected))
        day.amount = day.amount.value_or(Money()) + *money;
    const QString name = data.name_valid ? QString::fromUtf8(data.name).trimmed() : QString();
    const QString memo = data.memo_valid ? QString::fromUtf8(data.memo).trimmed() : QString();
    QStringList parts;
    if (!name.isEmpty())
        parts << name;
    if (!memo.isEmpty() && memo != name)
        parts << memo;
    if (!parts.isEmpty())
        day.texts << parts.join(QStringLiteral(" – "));
    return 0;
}

int statementRead(const OfxStatementData data, void* into) {
    auto* collected = static_cast<Collected*>(into);
    if (!data.ledger_balance_valid)
        return 0;
    const time_t when = data.ledger_balance_date_valid ? data.ledger_balance_date
                        : data.date_end_valid          ? data.date_end
                                                       : data.date_asof;
    collected->balanceDay = dateOf(when);
    collected->balance = moneyOf(data.ledger_balance, *collected);
    return 0;
}

// The securities held are worth their market values added up, on the latest
// day one was priced.
int positionRead(const OfxPositionData data, void* into) {
    auto* collected = static_cast<Collected*>(into);
    if (!data.market_value_valid || !data.date_unit_price_valid)
        return 0;
    const std::optional<Money> value = moneyOf(data.market_value, *collected);
    if (!value)
        return 0;
    collected->positionsValue = collected->positionsValue.value_or(Money()) + *value;
    collected->positionsDay = std::max(collected->positionsDay.value_or(QDate()), dateOf(data.date_unit_price));
    return 0;
}

} // namespace

bool looksLikeOfx(const QByteArray& start) {
    const QByteArray head = start.left(4096).toUpper();
    return head.contains("OFXHEADER") || head.contains("<OFX>");
}

CsvTable read(const QString& path) {
    // The library speaks on the console otherwise.
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
        ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
    Collected collected;
    LibofxContextPtr context = libofx_get_new_context();
    ofx_set_transaction_cb(context, transactionRead, &collected);
    ofx_set_statement_cb(context, statementRead, &collected);
    ofx_set_position_cb(context, positionRead, &collected);
    const int result = libofx_proc_file(context, QFile::encodeName(path).constData(), AUTODETECT);
    libofx_free_context(context);
    if (result != 0)
        collected.days.clear();
    else if (collected.positionsValue)
        collected.days[*collected.positionsDay].balance = collected.positionsValue;
    else if (collected.balanceDay)
        collected.days[*collected.balanceDay].balance = collected.balance;

    QStringList lines{QStringLiteral("Date,Investment,Balance,Comment")};
    for (const auto& [date, day] : collected.days)
        lines << QStringList{date.toString(Qt::ISODate), day.amount ? day.amount->toPlainString() : QString(),
                             day.balance ? day.balance->toPlainString() : QString(),
                             csvTextField(day.texts.join(QStringLiteral("; ")))}
                     .join(QLatin1Char(','));
    CsvTable table = CsvTable::read(lines.join(QLatin1Char('\n')).toUtf8(), QLatin1Char(','));
    table.encoding = QStringLiteral("OFX");
    if (collected.days.empty())
        table.problems.push_back({0, QStringLiteral("The statement cannot be read as OFX or QFX.")});
    else if (collected.outOfRange)
        table.problems.push_back({0, QStringLiteral("Some amounts of the statement are beyond what an amount can hold; "
                                                    "they are left out.")});
    return table;
}

} // namespace OfxStatement
