/*
 * Lists an account's entries newest first, in two passes. `load` reads only the dates and sizes a
 * per-page "read" flag list. The first time any row of a page is asked for, `row` reads the page's
 * other fields by querying the date range the page spans and matching each result back to a row by
 * its date. `data`, `flags` and `headerData` serve the grids through the Qt model interface.
 * `setData` only emits `checkToggled`, so the caller stores the mark and reloads. A failed page
 * read is reported later through `readFailed`.
 */
#include "AccountRowsModel.h"

#include "core/money/Dates.h"
#include "core/money/DisplayFormats.h"

namespace {

// Compared against column names to find the check-mark column, the only one that can carry a check
// box.
const QString Flg = QStringLiteral("FLG");
// Rows read at once: a few screens' worth.
constexpr std::size_t PageRows = 200;

} // namespace

// The rate grid has seven columns and starts with the check column, so for Kind::Rates column 0 is
// FLG; the entry grid has five columns and no check column.
QStringList AccountRowsModel::fields(Kind kind) {
    if (kind == Kind::Entries)
        return {QStringLiteral("DT"), QStringLiteral("PRNCPL"), QStringLiteral("BLNCE"), QStringLiteral("RT"),
                QStringLiteral("CMNT")};
    return {Flg,
            QStringLiteral("DT"),
            QStringLiteral("PRNCPL"),
            QStringLiteral("BLNCE"),
            QStringLiteral("RT"),
            QStringLiteral("RT_FLG"),
            QStringLiteral("CMNT")};
}

AccountRowsModel::AccountRowsModel(Kind kind, QObject* parent)
    : QAbstractTableModel(parent), m_kind(kind), m_fields(fields(kind)) {}

void AccountRowsModel::load(const std::unique_ptr<Database>& database, int accountKey, bool checkedOnly) {
    beginResetModel();
    // Keeps the address of the caller's unique_ptr, not the Database, so `readPage` uses whatever
    // database it holds when a page is first read.
    m_database = &database;
    m_accountKey = accountKey;
    m_checkedOnly = checkedOnly;
    m_rows.clear();
    // Only dates are read here; every other field of a Row stays empty until its page is read. The
    // descending order must match the one `readPage` walks.
    database->forEachRow(
        checkedOnly
            ? QStringLiteral("SELECT DT FROM RATE WHERE ACCT_KY = ? AND FLG = -1 ORDER BY DT DESC")
            : QStringLiteral("SELECT DT FROM RATE WHERE ACCT_KY = ? ORDER BY DT DESC"),
        {accountKey}, [this](const SqlRow& r) {
            Row row;
            row.date = dateFromStoredBytes(r.utf8(0));
            m_rows.push_back(std::move(row));
        });
    // Rounds up: 450 rows give (450 + 199) / 200 = 3 pages, and no rows give none.
    m_pageRead.assign((m_rows.size() + PageRows - 1) / PageRows, false);
    endResetModel();
}

const AccountRowsModel::Row& AccountRowsModel::row(int index) const {
    // Row 450 lies on page 2; the vectors are mutable so a const read can fill them in.
    const std::size_t page = std::size_t(index) / PageRows;
    if (!m_pageRead[page])
        readPage(page);
    return m_rows[std::size_t(index)];
}

void AccountRowsModel::readPage(std::size_t page) const {
    // With no database, the page is left unmarked and is tried again on the next request.
    Database* db = m_database ? m_database->get() : nullptr;
    if (!db)
        return;
    // Marked before the query, so a page that fails is not read again on every paint; its rows
    // keep only their dates.
    m_pageRead[page] = true;
    const std::size_t first = page * PageRows;
    // For page 2 of 450 rows, first is 400 and last is 449.
    const std::size_t last = std::min(first + PageRows, m_rows.size()) - 1;
    std::size_t next = first;
    try {
        // Rows are newest first, so m_rows[last] holds the earliest date and m_rows[first] the
        // latest: the bounds of BETWEEN.
        db->forEachRow(
            m_checkedOnly
                ? QStringLiteral(
                      "SELECT DT, PRNCPL, BLNCE, FLG, RT, RT_FLG, CMNT FROM RATE "
                      "WHERE ACCT_KY = ? AND DT BETWEEN ? AND ? AND FLG = -1 ORDER BY DT DESC")
                : QStringLiteral("SELECT DT, PRNCPL, BLNCE, FLG, RT, RT_FLG, CMNT FROM RATE "
                                 "WHERE ACCT_KY = ? AND DT BETWEEN ? AND ? ORDER BY DT DESC"),
            {m_accountKey, sqlDate(m_rows[last].date), sqlDate(m_rows[first].date)},
            [&](const SqlRow& r) {
                // Matched by date: an entry added or removed since the load is not what a row
                // shows.
                const QDate date = dateFromStoredBytes(r.utf8(0));
                // Both lists descend, so `next` only moves forward past rows newer than the
                // result. With row dates 10, 8, 5 and a result dated 9, it stops at 8, finds no
                // match and skips the result.
                while (next <= last && m_rows[next].date > date)
                    ++next;
                if (next > last || m_rows[next].date != date)
                    return;
                Row& row = m_rows[next++];
                if (!r.isNull(1))
                    row.investment = Money::fromUnits(r.integer(1));
                if (!r.isNull(2))
                    row.balance = Money::fromUnits(r.integer(2));
                // A mark of -1 shows as checked in `data`; any other value shows as unchecked.
                if (!r.isNull(3))
                    row.checkMark = r.real(3);
                row.startRate = r.text(4);
                row.periodRate = r.text(5);
                row.comment = r.text(6);
            });
    } catch (const DbError& error) {
        // Asked for while painting: told once the paint is over.
        auto* self = const_cast<AccountRowsModel*>(this);
        // The emit is queued, so it happens from the event loop after the current call returns.
        // The const_cast is needed because `readPage` is const.
        QMetaObject::invokeMethod(
            self,
            [self, reason = error.text()] {
                emit self->readFailed(
                    QStringLiteral("Some entries could not be read from the data file: ") + reason);
            },
            Qt::QueuedConnection);
    }
}

// Linear scan over the loaded dates; the first match wins.
int AccountRowsModel::rowOf(const QDate& date) const {
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].date == date)
            return int(i);
    return -1;
}

int AccountRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AccountRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant AccountRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // Going through `row` reads the row's page if it has not been read yet.
    const Row& row = this->row(index.row());
    const QString& field = m_fields[index.column()];
    // A row without a mark gives no check state, and so no box.
    if (role == Qt::CheckStateRole && field == Flg && row.checkMark)
        return *row.checkMark == -1.0 ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole) {
        if (field == QLatin1String("PRNCPL") || field == QLatin1String("BLNCE"))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (field == QLatin1String("CMNT"))
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    if (field == QLatin1String("DT"))
        return shortDateText(row.date);
    if (field == QLatin1String("PRNCPL"))
        return amountText(row.investment);
    if (field == QLatin1String("BLNCE"))
        return amountText(row.balance);
    if (field == QLatin1String("RT"))
        return rateCellText(row.startRate);
    if (field == QLatin1String("RT_FLG"))
        return rateCellText(row.periodRate);
    if (field == QLatin1String("CMNT"))
        return row.comment;
    return {};
}

QVariant AccountRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers show an empty caption.
    if (role == Qt::DisplayRole && orientation == Qt::Vertical)
        return QString();
    // The field a column shows, as a report keys its columns.
    if (role == Qt::UserRole && orientation == Qt::Horizontal && section >= 0 && section < m_fields.size())
        return m_fields[section];
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= m_fields.size())
        return {};
    static const QHash<QString, QString> captions = {
        {QStringLiteral("FLG"), QStringLiteral("✓")},          {QStringLiteral("DT"), QStringLiteral("Date")},
        {QStringLiteral("PRNCPL"), QStringLiteral("Investment")}, {QStringLiteral("BLNCE"), QStringLiteral("Balance")},
        {QStringLiteral("RT"), QStringLiteral("Rate %")},         {QStringLiteral("RT_FLG"), QStringLiteral("Rate % ✓")},
        {QStringLiteral("CMNT"), QStringLiteral("Comment")}};
    // A field missing from the table gives an empty caption.
    return captions.value(m_fields[section]);
}

Qt::ItemFlags AccountRowsModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only a balance has a box to tick; no other cell is ever edited.
    if (m_fields[index.column()] == Flg && row(index.row()).checkMark)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool AccountRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Nothing is stored, so `data` keeps reporting the old state until the model is loaded again.
    if (role != Qt::CheckStateRole || !(flags(index) & Qt::ItemIsUserCheckable))
        return false;
    emit checkToggled(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}
