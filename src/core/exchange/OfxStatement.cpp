#include "OfxStatement.h"

#include "core/money/Money.h"

#include <QDateTime>
#include <QFile>

#include <libofx/libofx.h>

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

int transactionRead(const OfxTransactionData data, void* into) {
    auto* collected = static_cast<Collected*>(into);
    if (!data.date_posted_valid || !data.amount_valid)
        return 0;
    Day& day = collected->days[dateOf(data.date_posted)];
    if (const std::optional<Money> amount = moneyOf(data.amount, *collected))
        day.amount = day.amount.value_or(Money()) + *amount;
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
    collected->days[dateOf(when)].balance = moneyOf(data.ledger_balance, *collected);
    return 0;
}

} // namespace

bool looksLikeOfx(const QByteArray& start) {
    const QByteArray head = start.left(4096).toUpper();
    return head.contains("OFXHEADER") || head.contains("<OFX>");
}

CsvTable read(const QString& path) {
    CsvTable table;
    table.encoding = QStringLiteral("OFX");
    table.separator = QLatin1Char(',');
    table.records.push_back({1, {QStringLiteral("Date"), QStringLiteral("Investment"), QStringLiteral("Balance"),
                                 QStringLiteral("Comment")}});
    // The library speaks on the console otherwise.
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
        ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
    Collected collected;
    LibofxContextPtr context = libofx_get_new_context();
    ofx_set_transaction_cb(context, transactionRead, &collected);
    ofx_set_statement_cb(context, statementRead, &collected);
    const int result = libofx_proc_file(context, QFile::encodeName(path).constData(), AUTODETECT);
    libofx_free_context(context);
    if (result != 0 || collected.days.empty()) {
        table.problems.push_back({0, QStringLiteral("The statement cannot be read as OFX or QFX.")});
        return table;
    }
    if (collected.outOfRange)
        table.problems.push_back({0, QStringLiteral("Some amounts of the statement are beyond what an amount can hold; "
                                                    "they are left out.")});
    int line = 2;
    for (const auto& [date, day] : collected.days)
        table.records.push_back({line++, {date.toString(Qt::ISODate), day.amount ? day.amount->toPlainString() : QString(),
                                          day.balance ? day.balance->toPlainString() : QString(),
                                          day.texts.join(QStringLiteral("; "))}});
    return table;
}

} // namespace OfxStatement
