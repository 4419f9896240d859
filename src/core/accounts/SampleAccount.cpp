/*
 * Creates the sample account, or finds it if it is already there, and inserts its entries line by
 * line from a text file. Each line is split on "|", converted to SQL values and inserted. A line
 * that cannot be converted, or that breaks a constraint, is skipped; any other DbError stops the
 * load.
 */
#include "SampleAccount.h"

#include "core/money/Dates.h"
#include "core/money/Money.h"

#include <QFile>
#include <QTextStream>

#include <optional>

namespace {

// An empty field is Null; anything else must be a plain amount.
std::optional<QVariant> amountField(const QString& field) {
    // A blank field becomes a null amount; text that does not parse rejects the whole line.
    if (field.trimmed().isEmpty())
        return Money::toSql(std::nullopt);
    const std::optional<Money> amount = Money::parse(field);
    if (!amount)
        return std::nullopt;
    return Money::toSql(amount);
}

std::optional<QVariant> flagField(const QString& field) {
    const QString text = field.trimmed();
    if (text.isEmpty())
        return QVariant(QMetaType::fromType<double>());
    bool ok = false;
    const double flag = text.toDouble(&ok);
    return ok ? std::optional<QVariant>(flag) : std::nullopt;
}

std::optional<QVariantList> parseLine(int accountKey, const QString& line) {
    // Seven fields each followed by "|" split into eight parts, the last one empty, hence the
    // minimum of 8.
    const QStringList fields = line.split(QLatin1Char('|'));
    if (fields.size() < 8)
        return std::nullopt;
    const QVariant date = sqlDate(fields[1]);
    const std::optional<QVariant> invested = amountField(fields[2]);
    const std::optional<QVariant> balance = amountField(fields[3]);
    const std::optional<QVariant> flag = flagField(fields[0]);
    if (date.isNull() || !invested || !balance || !flag)
        return std::nullopt;
    // Ordered as the columns of the INSERT in `loadEntries`. The rate is trimmed but the period
    // rate is passed as it stands.
    return QVariantList{accountKey,          date,
                        *invested,           *balance,
                        *flag,               sqlText(fields[4].trimmed()),
                        sqlText(fields[5]),  fields[6].trimmed()};
}

} // namespace

SampleAccount::SampleAccount(Database& db) : m_db(db) {}

void SampleAccount::setSampleFile(const QString& path) { m_path = path; }

int SampleAccount::load() {
    try {
        m_db.exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, LST_VST) VALUES (?, -1)"),
                  {QStringLiteral("A Sample")});
    } catch (const DbError& e) {
        // A constraint error means the account already exists; its key is looked up below all the
        // same.
        if (!e.isConstraint())
            throw;
    }
    const QVariant key = m_db.scalar(QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM = ?"),
                                     {QStringLiteral("A Sample")});
    if (key.isNull())
        return -1;
    loadEntries(key.toInt());
    return key.toInt();
}

void SampleAccount::loadEntries(int accountKey) {
    QFile file(m_path);
    // An unopenable file leaves the account without entries and raises no error.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const std::optional<QVariantList> values = parseLine(accountKey, in.readLine());
        if (!values)
            continue;
        try {
            m_db.exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE, FLG, RT, RT_FLG, CMNT)"
                                     " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      *values);
        } catch (const DbError& e) {
            // A constraint error, such as a second entry on a date, skips just that line.
            if (!e.isConstraint())
                throw;
        }
    }
}
