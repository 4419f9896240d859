#pragma once

#include "platform/Database.h"
#include "platform/Dialogs.h"

#include <QDate>

#include <vector>

// The list of accounts: the unsaved new account, naming and renaming with
// their rules, the last visited account, look-ups and deletion.
class clsAccount {
public:
    // The name of the unsaved new account, shown as "New Account".
    static inline const QString Placeholder = QStringLiteral("|");
    static inline const QString NewAccountCaption = QStringLiteral("New Account");
    static constexpr int MaxNameLength = 100;

    clsAccount(Database& db, Dialogs& dialogs);

    int CreatePlaceholderAccount();
    bool IsPlaceholderAccount(int accountKey);
    // Drops the unsaved new account with its entries.
    void DiscardPlaceholderAccount();
    // Asks for a name and gives it to the unsaved new account; an empty
    // currency code leaves the account without a currency.
    bool SaveNewAccount(const QString& currencyCode);
    bool RenameAccount(int accountKey, const QString& currentName);
    bool AccountNameExists(const QString& name);
    bool AccountNameTakenByOther(const QString& name, int accountKey);
    void SetLastVisited(int accountKey);
    // -1 when no account has the name.
    int AccountKeyByName(const QString& name);
    QString AccountNameByKey(int accountKey);
    // Asks first when the account has entries.
    bool DeleteAccount(int accountKey);

    struct DetailRow {
        int accountKey;
        std::optional<int> detailKey;
        QString accountName;
        QString currencyCode;
        std::optional<QDate> reminder;
        QString detailName;
        QString description;
    };
    // One row a detail item, one for an account without any, by account name.
    std::vector<DetailRow> AccountDetailList();

private:
    enum class Naming { Save, Rename };
    // Asks until the name passes the rules or the user gives up ("").
    QString askName(Naming naming, const QString& proposed, int accountKey);
    void inform(const QString& text);

    Database& m_db;
    Dialogs& m_dialogs;
};
