/*
 * Compares the open data file, account by account, with one copy chosen from a combo box, in an
 * eight-column table with one row per account. The constructor lists each copy by its file name
 * and keeps the full path as the item's data. Choosing an entry runs showCopy, which opens that
 * copy under the data file's own seal, gets the per-account differences from compareWithCopy and
 * rebuilds the rows. Accounts that differ are set in bold and counted in the summary line. A copy
 * that cannot be opened leaves the table empty and shows the error in that line instead.
 */
#include "CompareCopyDialog.h"

#include "core/money/Dates.h"
#include "core/program/AppContext.h"
#include "core/storage/ConflictedCopies.h"
#include "ui_CompareCopyDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>

CompareCopyDialog::CompareCopyDialog(AppContext& context, const QStringList& copies, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CompareCopyDialog>()), m_context(context) {
    m_ui->setupUi(this);
    // The count must match the eight header labels below and the eight cells that showCopy builds
    // for each row.
    m_ui->differencesTable->setColumnCount(8);
    m_ui->differencesTable->setHorizontalHeaderLabels(
        {QStringLiteral("Account"), QStringLiteral("Entries\n(data file)"), QStringLiteral("Entries\n(copy)"), QStringLiteral("Latest\n(data file)"),
         QStringLiteral("Latest\n(copy)"), QStringLiteral("Only in the\ndata file"), QStringLiteral("Only in\nthe copy"), QStringLiteral("Changed")});
    m_ui->differencesTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_ui->differencesTable->verticalHeader()->hide();
    for (const QString& copy : copies)
        m_ui->copyBox->addItem(QFileInfo(copy).fileName(), copy);
    connect(m_ui->copyBox, &QComboBox::currentIndexChanged, this,
            [this] { showCopy(m_ui->copyBox->currentData().toString()); });
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The signal is connected only after the items are added, so adding them shows nothing and the
    // first copy is shown here. With an empty list, value(0) gives an empty path.
    showCopy(copies.value(0));
}

CompareCopyDialog::~CompareCopyDialog() = default;

void CompareCopyDialog::showCopy(const QString& path) {
    QTableWidget& table = *m_ui->differencesTable;
    // Cleared first, so a copy that fails to open does not leave the rows of the one shown before.
    table.setRowCount(0);
    std::vector<AccountDifference> differences;
    try {
        // The copy is opened with the data file's seal, so an encrypted copy is read with the same
        // keys as the open file.
        const std::unique_ptr<Database> copy = Database::openCopy(path, m_context.database->seal());
        differences = compareWithCopy(*m_context.database, *copy);
    } catch (const DbError& error) {
        m_ui->summaryLabel->setText(QStringLiteral("The copy %1 could not be read as a data file: %2")
                                        .arg(QDir::toNativeSeparators(path), error.text()));
        return;
    }
    const QLocale locale;
    // A side that lacks the account shows a dash instead of a count. For example, an account found
    // only in the copy shows a dash under "Entries (data file)" and its count under "Entries
    // (copy)".
    const auto count = [&locale](qint64 value, bool present) {
        return present ? locale.toString(value) : QStringLiteral("—");
    };
    int differing = 0;
    table.setRowCount(int(differences.size()));
    for (int row = 0; row < int(differences.size()); ++row) {
        const AccountDifference& account = differences[size_t(row)];
        const QStringList cells{account.account,
                                count(account.entriesInDataFile, account.inDataFile),
                                count(account.entriesInCopy, account.inCopy),
                                shortDateText(account.latestInDataFile),
                                shortDateText(account.latestInCopy),
                                locale.toString(account.onlyInDataFile),
                                locale.toString(account.onlyInCopy),
                                locale.toString(account.changed)};
        if (!account.same())
            ++differing;
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Every column except the account name is right-aligned, so counts and dates line up.
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            QFont font = item->font();
            font.setBold(!account.same());
            item->setFont(font);
            table.setItem(row, column, item);
        }
    }
    table.resizeColumnsToContents();
    // The summary counts only the rows whose account is not the same on both sides: 0 says the two
    // match, 1 is singular, and 3 gives "3 accounts differ".
    m_ui->summaryLabel->setText(
        differing == 0   ? QStringLiteral("The copy holds the same accounts and entries as the data file.")
        : differing == 1 ? QStringLiteral("1 account differs; it is shown in bold.")
                         : QStringLiteral("%1 accounts differ; they are shown in bold.").arg(locale.toString(differing)));
}
