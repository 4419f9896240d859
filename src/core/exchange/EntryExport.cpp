/*
 * Reads an account's stored entries in date order and writes them out as CSV text or as a
 * plain-text journal. entries() is the one reader both writers use, and plainAmount formats every
 * amount either writes. journal keeps a running total of what is held, so each balance books its
 * difference from that total as a gain.
 */
#include "EntryExport.h"

#include "CsvTable.h"

#include <QRegularExpression>
#include <QSqlQuery>


namespace EntryExport {

namespace {

// simplified() turns every run of whitespace, line breaks included, into one space and trims the
// ends, so a name or comment stays on its journal line.
QString oneLine(const QString& text) { return text.simplified(); }

} // namespace

// Pads to two decimals and never cuts: "12" becomes "12.00", "1234.5" becomes "1234.50", and
// "-0.1234" stays as it is.
QString plainAmount(const std::optional<Money>& amount) {
    if (!amount)
        return QString();
    QString text = amount->toPlainString();
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return text + QStringLiteral(".00");
    const qsizetype decimals = text.size() - dot - 1;
    return decimals < 2 ? text + QString(2 - decimals, QLatin1Char('0')) : text;
}

std::vector<Entry> entries(Database& db, int accountKey) {
    std::vector<Entry> rows;
    // Row by row with a failure thrown: a page that cannot be read fails the export, never shortens it.
    db.forEachRow(QStringLiteral("SELECT DT, PRNCPL, BLNCE, RT, RT_FLG, FLG, CMNT FROM RATE "
                                 "WHERE ACCT_KY = ? ORDER BY DT"),
                  {accountKey}, [&rows](const SqlRow& row) {
                      // A Null column gives no amount rather than zero, so plainAmount writes an
                      // empty field for it.
                      const auto amount = [&row](int column) {
                          return row.isNull(column) ? std::nullopt : std::optional(Money::fromUnits(row.integer(column)));
                      };
                      // Fields go in Entry's declared order; only a stored flag of exactly -1.0
                      // counts as checked.
                      rows.push_back({row.text(0), amount(1), amount(2), row.text(3), row.text(4), row.real(5) == -1.0,
                                      row.text(6)});
                  });
    return rows;
}

QString csv(Database& db, int accountKey) {
    QString text = QStringLiteral("Date,Investment,Balance,Start Rate,Period Rate,Checked,Comment\n");
    // Only the comment is quoted or guarded; the other fields are written as they are, and every
    // line, the last too, ends with a line feed.
    for (const Entry& e : entries(db, accountKey))
        text += QStringList{e.date, plainAmount(e.investment), plainAmount(e.balance), e.startRate, e.periodRate,
                            e.checked ? QStringLiteral("x") : QString(), csvTextField(e.comment)}
                    .join(QLatin1Char(',')) +
                QLatin1Char('\n');
    return text;
}

// For example "Savings: Bank  A" becomes "Savings- Bank A": the colon turns into a dash, the
// double blank into one, and the ends are trimmed.
QString journalAccountName(const QString& name) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString account = name;
    account.replace(QLatin1Char(':'), QLatin1Char('-'));
    account.replace(blanks, QStringLiteral(" "));
    return account.trimmed();
}

QString journal(Database& db, int accountKey) {
    QSqlQuery q = db.query(QStringLiteral("SELECT ACCT_NM, CRRNCY_CD FROM ACCOUNT WHERE ACCT_KY = ?"), {accountKey});
    // An unknown account key gives an empty journal.
    if (!q.next())
        return QString();
    const QString name = journalAccountName(q.value(0).toString());
    const QString currency = q.value(1).toString().isEmpty() ? QStringLiteral("USD") : q.value(1).toString();
    // Drops the account query before entries() runs its own on the same database.
    q = QSqlQuery();
    const QString assets = QStringLiteral("Assets:Investments:") + name;
    auto amount = [&currency](Money m) { return plainAmount(m) + QLatin1Char(' ') + currency; };
    auto transaction = [](const QString& date, const QString& description, const QString& comment) {
        const QString line = date + QLatin1Char(' ') + description;
        return comment.isEmpty() ? line : line + QStringLiteral("  ; ") + comment;
    };

    QString text = QStringLiteral("; Tamarindledger account \"%1\" in %2\n").arg(oneLine(name), currency);
    Money held;
    for (const Entry& e : entries(db, accountKey)) {
        const QString comment = oneLine(e.comment);
        // An absent or zero investment posts no transaction and leaves the running total
        // unchanged.
        if (e.investment && e.investment->units() != 0) {
            held = held + *e.investment;
            text += QStringLiteral("\n%1\n    %2    %3\n    Equity:Contributions\n")
                        .arg(transaction(e.date, QStringLiteral("Investment"), comment), assets, amount(*e.investment));
        }
        if (e.balance) {
            // Investing 100 and then recording a balance of 105 books a gain of 5; investing 50
            // more and recording 150 books -5. The held total then restarts from the balance.
            const Money gain = *e.balance - held;
            held = *e.balance;
            text += QStringLiteral("\n%1\n    %2    %3 = %4\n    Income:Gains:%5\n")
                        .arg(transaction(e.date, QStringLiteral("Balance"), comment), assets, amount(gain),
                             amount(*e.balance), name);
        }
    }
    return text;
}

} // namespace EntryExport
