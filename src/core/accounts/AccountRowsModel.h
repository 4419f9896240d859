#pragma once

#include "core/money/Money.h"
#include "core/storage/Database.h"

#include <QAbstractTableModel>
#include <QDate>

#include <memory>
#include <optional>
#include <vector>

// An account's entries, newest first, as the entry grid or the rate grid
// shows them. Read-only but for the rate grid's check boxes, whose changes
// it reports instead of storing them.
class AccountRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind { Entries, Rates };
    // Columns keyed by field name, as the grids know them.
    static QStringList fields(Kind kind);

    struct Row {
        QDate date;
        std::optional<Money> investment;
        std::optional<Money> balance;
        std::optional<double> checkMark;
        QString startRate;
        QString periodRate;
        QString comment;
    };

    explicit AccountRowsModel(Kind kind, QObject* parent = nullptr);

    // Reads the dates of the account's entries, only checked balances when
    // asked; the rest of a row is read with its page, when first asked for,
    // so an account of decades opens as fast as a new one. Pages are read
    // from the database `database` holds then; once it is closed, none is.
    void load(const std::unique_ptr<Database>& database, int accountKey, bool checkedOnly = false);
    const Row& row(int index) const;
    // The row of the entry on that date, or -1.
    int rowOf(const QDate& date) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // The user ticked or cleared the check box of a balance.
    void checkToggled(int row, bool checked);
    // A page of rows could not be read: they show their dates only. The
    // message says so, for the status bar.
    void readFailed(const QString& message);

private:
    void readPage(std::size_t page) const;

    Kind m_kind;
    QStringList m_fields;
    const std::unique_ptr<Database>* m_database = nullptr;
    int m_accountKey = -1;
    bool m_checkedOnly = false;
    mutable std::vector<Row> m_rows;
    mutable std::vector<bool> m_pageRead;
};
