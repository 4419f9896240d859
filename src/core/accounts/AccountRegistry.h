#pragma once

#include "core/program/Dialogs.h"
#include "core/storage/Database.h"

#include <QDate>

#include <vector>

// A saved account as the Open Account menu lists it.
struct ListedAccount {
    int key;
    QString name;
    bool lastVisited;
};

// The list of accounts: the unsaved new account, naming and renaming with
// their rules, the last visited account, look-ups and deletion.
class AccountRegistry {
public:
    // The name of the unsaved new account, shown as "New Account".
    static inline const QString Placeholder = QStringLiteral("|");
    static inline const QString NewAccountCaption = QStringLiteral("New Account");
    static constexpr int MaxNameLength = 100;

    AccountRegistry(Database& db, Dialogs& dialogs);

    int createPlaceholder();
    bool isPlaceholder(int accountKey);
    // Drops the unsaved new account with its entries.
    void discardPlaceholder();
    // Asks for a name and gives it to the unsaved new account; an empty
    // currency code leaves the account without a currency.
    bool saveNewAccount(const QString& currencyCode);
    bool renameAccount(int accountKey, const QString& currentName);
    bool nameExists(const QString& name);
    bool nameTakenByOther(const QString& name, int accountKey);
    void setLastVisited(int accountKey);
    // -1 when no account has the name.
    int keyOf(const QString& name);
    QString nameOf(int accountKey);
    // Asks first when the account has entries.
    bool deleteAccount(int accountKey);

    // The saved accounts by name.
    QList<ListedAccount> listed();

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
    std::vector<DetailRow> detailList();

private:
    enum class Naming { Save, Rename };
    // Asks until the name passes the rules or the user gives up ("").
    QString askName(Naming naming, const QString& proposed, int accountKey);
    void inform(const QString& text);
    // The account with its entries, details and import memories, in one transaction.
    void removeAccount(int accountKey);

    Database& m_db;
    Dialogs& m_dialogs;
};
