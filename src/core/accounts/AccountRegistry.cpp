/*
 * Keeps the ACCOUNT rows and asks the user through Dialogs. A new account starts as a row named
 * Placeholder with LST_VST -1; saveNewAccount gives it the chosen name and sets every other
 * account's LST_VST to 0. Names are compared through accountNameKey in ACCT_NM_KEY, so a clash is
 * whatever that key makes equal. setLastVisited leaves only the given account marked -1.
 * removeAccount deletes an account's entries, details, import undo data, import profiles and the
 * account row in one transaction.
 */
#include "AccountRegistry.h"

#include "core/exchange/ImportProfiles.h"
#include "core/exchange/ImportUndo.h"
#include "core/money/Dates.h"
#include "core/program/Program.h"
#include "core/storage/NameKey.h"

#include <QSqlQuery>

namespace {

// %1 is the refused name; \r\n breaks the dialog text into two lines.
const QString NameRefused = QStringLiteral("An account cannot be named %1.\r\nChoose another name.");

} // namespace

AccountRegistry::AccountRegistry(Database& db, Dialogs& dialogs) : m_db(db), m_dialogs(dialogs) {}

// The Placeholder row is left out. The third field is true only for the account whose LST_VST is
// -1.
QList<ListedAccount> AccountRegistry::listed() {
    QList<ListedAccount> accounts;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT ACCT_KY, ACCT_NM, LST_VST FROM ACCOUNT WHERE ACCT_NM <> ? ORDER BY ACCT_NM_KEY"),
        {Placeholder});
    while (q.next())
        accounts.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt() == -1});
    return accounts;
}

void AccountRegistry::inform(const QString& text) {
    m_dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                       programTitle(), text});
}

int AccountRegistry::createPlaceholder() {
    // LST_VST -1 marks the new row as last visited. Its key is then looked up by name key, so -1
    // comes back if no row is found.
    m_db.exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY, LST_VST) VALUES (?, ?, -1)"),
              {Placeholder, accountNameKey(Placeholder)});
    return keyOf(Placeholder);
}

bool AccountRegistry::isPlaceholder(int accountKey) {
    // Matches ACCT_NM exactly, not the name key, and the given key.
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM ACCOUNT WHERE ACCT_NM = ? AND ACCT_KY = ?"),
                       {Placeholder, accountKey})
               .toInt() > 0;
}

void AccountRegistry::discardPlaceholder() {
    // Without one nothing is written: a start need not wait to write.
    if (const int key = keyOf(Placeholder); key >= 0)
        removeAccount(key);
}

void AccountRegistry::removeAccount(int accountKey) {
    // Entries and details are deleted before the account row, and the forget calls run while the
    // transaction is open. Only commit keeps any of it.
    Transaction transaction(m_db);
    m_db.exec(QStringLiteral("DELETE FROM RATE WHERE ACCT_KY = ?"), {accountKey});
    m_db.exec(QStringLiteral("DELETE FROM ACCOUNT_DETAIL WHERE ACCT_KY = ?"), {accountKey});
    ImportUndo::forget(m_db, accountKey);
    ImportProfiles::forget(m_db, accountKey);
    m_db.exec(QStringLiteral("DELETE FROM ACCOUNT WHERE ACCT_KY = ?"), {accountKey});
    transaction.commit();
}

QString AccountRegistry::askName(Naming naming, const QString& proposed, int accountKey) {
    // Asks until a name passes every test or comes back empty. A cancelled dialog and one of
    // blanks only both trim to empty, which callers treat as giving up.
    for (;;) {
        const QString name = m_dialogs
                                 .input(QStringLiteral("Enter account name of your choice."),
                                        programTitle() + (naming == Naming::Rename ? QStringLiteral(": Rename Account") : QStringLiteral(": Save Account")), proposed)
                                 .value_or(QString())
                                 .trimmed();
        if (name.isEmpty())
            return name;
        // size() counts UTF-16 code units, so a character outside the basic plane uses two of
        // MaxNameLength.
        if (name.size() > MaxNameLength) {
            inform(QStringLiteral("An account name can have at most %1 characters.\r\nChoose another name.")
                       .arg(MaxNameLength));
        } else if (name == Placeholder) {
            inform(NameRefused.arg(Placeholder));
        } else if (naming == Naming::Save &&
                   name.toUpper() == NewAccountCaption.toUpper()) {
            inform(NameRefused.arg(NewAccountCaption));
        } else if (naming == Naming::Save ? nameExists(name)
                                          : nameTakenByOther(name, accountKey)) {
            inform(QStringLiteral("An account named %1 already exists.\r\nChoose another name.").arg(name));
        } else {
            return name;
        }
    }
}

bool AccountRegistry::saveNewAccount(const QString& currencyCode) {
    // -1 is passed as the key, since a Save check does not use it.
    const QString name = askName(Naming::Save, QStringLiteral("Account 1"), -1);
    if (name.isEmpty()) {
        m_dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                           programTitle(), QStringLiteral("Account not saved.")});
        return false;
    }
    Transaction transaction(m_db);
    // The Placeholder row takes the chosen name and currency. It keeps its LST_VST of -1, while
    // every other account is set to 0, so the new account is the last visited.
    m_db.exec(QStringLiteral("UPDATE ACCOUNT SET ACCT_NM = ?, ACCT_NM_KEY = ?, CRRNCY_CD = ? WHERE ACCT_NM = ?"),
              {name, accountNameKey(name), sqlText(currencyCode), Placeholder});
    m_db.exec(QStringLiteral("UPDATE ACCOUNT SET LST_VST = 0 WHERE ACCT_NM <> ?"), {name});
    transaction.commit();
    return true;
}

bool AccountRegistry::renameAccount(int accountKey, const QString& currentName) {
    const QString name = askName(Naming::Rename, currentName, accountKey);
    if (name.isEmpty()) {
        m_dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                           programTitle(), QStringLiteral("Account name is not changed.")});
        return false;
    }
    // A single statement, so no transaction is opened.
    m_db.exec(QStringLiteral("UPDATE ACCOUNT SET ACCT_NM = ?, ACCT_NM_KEY = ? WHERE ACCT_KY = ?"),
              {name, accountNameKey(name), accountKey});
    return true;
}

bool AccountRegistry::nameExists(const QString& name) {
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM ACCOUNT WHERE ACCT_NM_KEY = ?"), {accountNameKey(name)})
               .toInt() > 0;
}

bool AccountRegistry::nameTakenByOther(const QString& name, int accountKey) {
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM ACCOUNT WHERE ACCT_NM_KEY = ? AND ACCT_KY <> ?"),
                       {accountNameKey(name), accountKey})
               .toInt() > 0;
}

// Counts the accounts whose mark disagrees with the wish: another account that is not 0, or this
// one that is 0. With A at -1 (wanted) and B at 0 the count is 0 and nothing is written.
void AccountRegistry::setLastVisited(int accountKey) {
    // Already so, or a file only to be read: nothing is written, as when the program only was looked at.
    if (m_db.isReadOnly() ||
        m_db.scalar(QStringLiteral("SELECT count(*) FROM ACCOUNT WHERE (LST_VST <> 0) <> (ACCT_KY = ?)"), {accountKey})
            .toInt() == 0)
        return;
    Transaction transaction(m_db);
    m_db.exec(QStringLiteral("UPDATE ACCOUNT SET LST_VST = 0 WHERE LST_VST <> 0"));
    m_db.exec(QStringLiteral("UPDATE ACCOUNT SET LST_VST = -1 WHERE ACCT_KY = ?"), {accountKey});
    transaction.commit();
}

int AccountRegistry::keyOf(const QString& name) {
    const QVariant key = m_db.scalar(
        QStringLiteral("SELECT ACCT_KY FROM ACCOUNT WHERE ACCT_NM_KEY = ?"), {accountNameKey(name)});
    // No row gives a null value, so a missing name yields -1.
    return key.isNull() ? -1 : key.toInt();
}

QString AccountRegistry::nameOf(int accountKey) {
    const QString name =
        m_db.scalar(QStringLiteral("SELECT ACCT_NM FROM ACCOUNT WHERE ACCT_KY = ?"), {accountKey}).toString();
    // The Placeholder row is shown under NewAccountCaption.
    return name == Placeholder ? NewAccountCaption : name;
}

bool AccountRegistry::deleteAccount(int accountKey) {
    const int entries =
        m_db.scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE ACCT_KY = ?"), {accountKey}).toInt();
    // An account without entries is removed without asking. Otherwise only a Yes removes it, and
    // the default answer is No.
    if (entries > 0 &&
        m_dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No,
                           programTitle(),
                           QStringLiteral("Deleting this account deletes all of its records.\r\n"
                                          "Do you really want to delete it?")}) !=
            Dialogs::Answer::Yes)
        return false;
    removeAccount(accountKey);
    return true;
}

std::vector<AccountRegistry::DetailRow> AccountRegistry::detailList() {
    std::vector<DetailRow> rows;
    // The LEFT JOIN lists an account without details once with a null detail key, and an account
    // with several details once per detail.
    QSqlQuery q = m_db.query(QStringLiteral(
        "SELECT A.ACCT_KY, AD.ACCT_DTL_KY, A.ACCT_NM, A.CRRNCY_CD, AD.RMND_DT, AD.ACCT_DTL_NM, "
        "AD.ACCT_DTL_DSC FROM ACCOUNT AS A LEFT JOIN ACCOUNT_DETAIL AS AD ON A.ACCT_KY = AD.ACCT_KY "
        "ORDER BY A.ACCT_NM_KEY"));
    while (q.next())
        rows.push_back({q.value(0).toInt(),
                        q.value(1).isNull() ? std::nullopt : std::optional(q.value(1).toInt()),
                        q.value(2).toString(), q.value(3).toString(), dateFromSql(q.value(4)),
                        q.value(5).toString(), q.value(6).toString()});
    return rows;
}
