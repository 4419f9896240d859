/*
 * Consolidated view over all accounts, with two tabs. One shows net balances converted to a chosen
 * currency; the other searches account details and reminders. Both grids are rebuilt from scratch
 * into item models on each refresh. m_loading is raised while the code fills the currency combo or
 * the balance model, so the signals that filling emits start no second refresh and no database
 * write. Ticking a balance row's check box stores the flag and queues a rebuild that reads the
 * marks again.
 */
#include "frmConsolidated.h"

#include "CurrencyEdits.h"
#include "DetailSearch.h"
#include "SortDirection.h"
#include "app/frmMDI.h"
#include "clsCrrncy.h"
#include "platform/AppContext.h"
#include "platform/Dates.h"
#include "ui_frmConsolidated.h"

#include <QAction>
#include <QHeaderView>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QStatusBar>

namespace {

const QString ScreenName = QStringLiteral("frmConsolidated");
// Model column positions, in the order the cells are appended to each row.
enum BalanceColumn { BalKey, BalMark, BalName, BalDate, BalCurrency, BalAmount, BalConverted };
enum DetailColumn { DtlAccountKey, DtlKey, DtlAccount, DtlCurrency, DtlReminder, DtlDone, DtlName, DtlDescription };

// Cells cannot be edited as text; a check cell can still be toggled when it is made
// user-checkable.
QStandardItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setTextAlignment(alignment);
    return item;
}

// With no value the cell has no check box. With a value it shows checked or unchecked, and clicks
// change it only when userCheckable is set.
QStandardItem* checkCell(std::optional<bool> checked, bool userCheckable) {
    auto* item = cell(QString(), Qt::AlignCenter);
    if (checked) {
        item->setCheckable(userCheckable);
        item->setData(*checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    return item;
}

} // namespace

frmConsolidated::frmConsolidated(AppContext& context, frmMDI& mdi, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::frmConsolidated>()), m_context(context), m_mdi(mdi),
      m_balances(new QStandardItemModel(this)), m_details(new QStandardItemModel(this)) {
    m_ui->setupUi(this);
    setWindowIcon(mdi.windowIcon());
    m_mdi.EnableDisableMenus(true, ScreenName);
    m_detailDirection = std::make_unique<SortDirection>(m_ui->lblColumn1, m_ui->cmdOrder0);
    m_balanceDirection = std::make_unique<SortDirection>(m_ui->lblColumn2, m_ui->cmdOrder1);
    m_ui->vsByAccount->setModel(m_balances);
    m_ui->vsFSAcctDtl->setModel(m_details);
    // Item 4 is relabelled with the chosen code in currencyPicked. The positions index the orders
    // table in RefreshByAccountGrid.
    m_ui->cmbColumn2->addItems({QStringLiteral("Account Name"), QStringLiteral("Last Balance Date"),
                                QStringLiteral("Currency"), QStringLiteral("Last Balance"), QStringLiteral("Amount in ")});
    // The chosen position is cast straight to DetailSearch::Column, with position 0 meaning show
    // all.
    m_ui->cmbColumn0->addItems({QStringLiteral("<Show All>"), QStringLiteral("Account Name"), QStringLiteral("Currency"),
                                QStringLiteral("Remind Date"), QStringLiteral("Account Detail"),
                                QStringLiteral("Account Detail Description")});
    // The position is cast to DetailSearch::Order, so this list's order must follow that enum.
    m_ui->cmbColumn1->addItems({QStringLiteral("Account Name"), QStringLiteral("Currency"), QStringLiteral("Remind Date"),
                                QStringLiteral("Task Complete"), QStringLiteral("Account Detail"),
                                QStringLiteral("Account Detail Description")});
    m_ui->cmbNextLast->addItems({QStringLiteral("Next"), QStringLiteral("Last")});
    // Month is the default reminder period.
    m_ui->cmbRmndrPrd->addItems({QStringLiteral("Week"), QStringLiteral("Month"), QStringLiteral("Year")});
    m_ui->cmbRmndrPrd->setCurrentIndex(1);
    // The search text may not contain a single quote.
    m_ui->txtSearch->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^']*")), this));
    // The reminder range controls stay disabled until the range option is chosen.
    for (QWidget* w : {static_cast<QWidget*>(m_ui->cmbNextLast), static_cast<QWidget*>(m_ui->txtRmndr),
                       static_cast<QWidget*>(m_ui->cmbRmndrPrd)})
        w->setEnabled(false);

    connect(m_ui->vsIndexTab1, &QTabWidget::currentChanged, this, &frmConsolidated::showHint);
    // Clearing and refilling the combo emit index changes; m_loading stops those from refreshing
    // the grid.
    connect(m_ui->cmbCrrncy, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            currencyPicked();
    });
    // Only optCrrncy0 is connected, so each switch between the two options refills the combo once.
    connect(m_ui->optCrrncy0, &QRadioButton::toggled, this, &frmConsolidated::FillCurrencyCombo);
    connect(m_ui->optItems0, &QRadioButton::toggled, this, &frmConsolidated::RefreshByAccountGrid);
    connect(m_ui->cmbColumn2, &QComboBox::activated, this, &frmConsolidated::RefreshByAccountGrid);
    connect(m_ui->cmdOrder1, &QToolButton::clicked, this, [this] {
        m_balanceDirection->flip();
        m_ui->cmbColumn2->setFocus();
        RefreshByAccountGrid();
    });
    // Flipping the detail order does not rerun the search; it takes effect on the next Search
    // click.
    connect(m_ui->cmdOrder0, &QToolButton::clicked, this, [this] {
        m_detailDirection->flip();
        m_ui->cmbColumn1->setFocus();
    });
    connect(m_ui->optReminder1, &QRadioButton::toggled, this, [this](bool range) {
        for (QWidget* w : {static_cast<QWidget*>(m_ui->cmbNextLast), static_cast<QWidget*>(m_ui->txtRmndr),
                           static_cast<QWidget*>(m_ui->cmbRmndrPrd)})
            w->setEnabled(range);
        // The count is cleared when the search leaves range mode.
        if (!range)
            m_ui->txtRmndr->clear();
    });
    connect(m_ui->cmdSrch, &QPushButton::clicked, this, &frmConsolidated::SearchDetails);
    connect(m_balances, &QStandardItemModel::itemChanged, this, &frmConsolidated::markToggled);

    // Filling the currency combo also builds the balance grid; the detail grid and the status hint
    // follow.
    FillCurrencyCombo();
    SearchDetails();
    showHint();
}

frmConsolidated::~frmConsolidated() = default;

int frmConsolidated::currentTab() const { return m_ui->vsIndexTab1->currentIndex(); }

void frmConsolidated::showHint() {
    m_ui->StatusBar1->showMessage(
        currentTab() == Balance
            ? QStringLiteral("This screen shows the Net Balance, in any given currency, for the accounts that are "
                             "checked in the Check box column.")
            : QStringLiteral("This screen helps analyse Account Details and reminders from all the accounts."));
}

void frmConsolidated::FillCurrencyCombo() {
    // optCrrncy0 lists only currencies in use; the other option lists all of them.
    const auto kind = m_ui->optCrrncy0->isChecked() ? clsCrrncy::CurrencyKind::InUse : clsCrrncy::CurrencyKind::All;
    m_loading = true;
    m_ui->cmbCrrncy->clear();
    for (const clsCrrncy::CurrencyRow& row :
         clsCrrncy(*m_context.AppDatabase).CurrencyList(kind, clsCrrncy::CurrencyOrder::None, false))
        m_ui->cmbCrrncy->addItem(row.code);
    m_loading = false;
    // USD is preferred; if it is missing, findText gives -1 and max picks the first code.
    m_ui->cmbCrrncy->setCurrentIndex(std::max(0, m_ui->cmbCrrncy->findText(QStringLiteral("USD"))));
    // This call covers the case where USD is already at index 0, when no change signal fires.
    currencyPicked();
}

void frmConsolidated::currencyPicked() {
    const QString code = m_ui->cmbCrrncy->currentText();
    m_ui->cmbColumn2->setItemText(4, QStringLiteral("Amount in ") + code);
    RefreshByAccountGrid();
}

void frmConsolidated::RefreshByAccountGrid() {
    static const clsCrrncy::BalanceOrder orders[] = {
        clsCrrncy::BalanceOrder::AccountName, clsCrrncy::BalanceOrder::LastBalanceDate, clsCrrncy::BalanceOrder::Currency,
        clsCrrncy::BalanceOrder::LastBalance, clsCrrncy::BalanceOrder::Converted};
    const QString code = m_ui->cmbCrrncy->currentText();
    const bool checkedOnly = m_ui->optItems1->isChecked();
    // markToggled ignores item changes while the model is being rebuilt.
    m_loading = true;
    m_balances->clear();
    m_balances->setHorizontalHeaderLabels({QStringLiteral("Acccount Key"), QStringLiteral("✓"), QStringLiteral("Account Name"),
                                           QStringLiteral("Last Balance Date"), QStringLiteral("Currency"),
                                           QStringLiteral("Last Balance"), QStringLiteral("Amount in ") + code});
    // With no currency in the combo, the grid keeps only its headers and the net balance label
    // keeps its previous text.
    if (!code.isEmpty()) {
        clsCrrncy currencies(*m_context.AppDatabase);
        // -1, meaning nothing picked, is clamped to 0, which orders by account name.
        const int order = std::max(0, m_ui->cmbColumn2->currentIndex());
        for (const clsCrrncy::BalanceRow& row :
             currencies.NetBalanceList(code, checkedOnly ? clsCrrncy::ListKind::Marked : clsCrrncy::ListKind::All,
                                       orders[order], m_balanceDirection->descending()))
            m_balances->appendRow({cell(QString::number(row.accountKey)), checkCell(row.marked, true),
                                   cell(row.accountName), cell(shortDateText(row.date), Qt::AlignCenter),
                                   cell(row.currency, Qt::AlignCenter), cell(row.balance, Qt::AlignRight | Qt::AlignVCenter),
                                   cell(row.converted, Qt::AlignRight | Qt::AlignVCenter)});
        m_ui->lblNetBalance->setText(currencies.NetBalanceTotal(code));
    }
    QTableView* grid = m_ui->vsByAccount;
    grid->setColumnHidden(BalKey, true);
    // The check column is hidden when only marked accounts are listed.
    grid->setColumnHidden(BalMark, checkedOnly);
    const int widths[] = {300, 300, 2500, 1400, 1400, 1600, 1600};
    // Widths are divided by 15 to get pixels: 2500 gives 166.
    for (int column = 0; column < 7; ++column)
        grid->setColumnWidth(column, widths[column] / 15);
    // Sorting stays off, so the grid keeps the order NetBalanceList returned.
    grid->setSortingEnabled(false);
    m_loading = false;
}

void frmConsolidated::markToggled(QStandardItem* item) {
    // Only a change in the check column writes, and only outside a rebuild.
    if (m_loading || item->column() != BalMark)
        return;
    // The account key comes from the hidden key cell of the same row.
    const int key = m_balances->item(item->row(), BalKey)->text().toInt();
    CurrencyEdits::SetNetBalanceFlag(*m_context.AppDatabase, key, item->checkState() == Qt::Checked);
    // The rebuild is queued so the model is not cleared while its itemChanged signal is still
    // being delivered.
    QMetaObject::invokeMethod(this, &frmConsolidated::RefreshByAccountGrid, Qt::QueuedConnection);
}

void frmConsolidated::SearchDetails() {
    DetailSearch search;
    search.column = DetailSearch::Column(std::max(0, m_ui->cmbColumn0->currentIndex()));
    if (search.column == DetailSearch::Column::ShowAll)
        m_ui->txtSearch->clear();
    search.text = m_ui->txtSearch->text();
    search.range = m_ui->optReminder1->isChecked();
    // The Next/Last, count and period values are always copied, even when the range option is off.
    search.direction = DetailSearch::Direction(m_ui->cmbNextLast->currentIndex());
    search.count = m_ui->txtRmndr->text();
    search.period = DetailSearch::Period(m_ui->cmbRmndrPrd->currentIndex());
    search.order = DetailSearch::Order(std::max(0, m_ui->cmbColumn1->currentIndex()));
    search.descending = m_detailDirection->descending();

    m_details->clear();
    m_details->setHorizontalHeaderLabels({QStringLiteral("Acccount Key"), QStringLiteral("Account Detail Key"),
                                          QStringLiteral("Account Name"), QStringLiteral("Currency "),
                                          QStringLiteral("Remind Date"), QStringLiteral("✓"), QStringLiteral("Account Detail"),
                                          QStringLiteral("Account Detail Description")});
    // Reminders are searched relative to today's date from the context.
    for (const DetailSearch::Row& row : search.run(*m_context.AppDatabase, m_context.today())) {
        // A taskComplete of -1 shows as done and any other value as not done; a missing value
        // gives no check box.
        const std::optional<bool> done =
            row.taskComplete ? std::optional(*row.taskComplete == -1) : std::nullopt;
        m_details->appendRow({cell(QString::number(row.accountKey)), cell(QString::number(row.detailKey)),
                              cell(row.accountName), cell(row.currency),
                              cell(row.reminder ? shortDateText(*row.reminder) : QString()), checkCell(done, false),
                              cell(row.detailName), cell(row.description)});
    }
    QTableView* grid = m_ui->vsFSAcctDtl;
    grid->setColumnHidden(DtlAccountKey, true);
    grid->setColumnHidden(DtlKey, true);
    for (int column = DtlAccount; column <= DtlReminder; ++column)
        grid->setColumnWidth(column, 1200 / 15);
    // 275 / 15 is 18, plus 10 makes the check column 28 pixels wide.
    grid->setColumnWidth(DtlDone, 275 / 15 + 10);
    grid->setColumnWidth(DtlName, 2000 / 15);
    grid->horizontalHeader()->setStretchLastSection(true);
}

void frmConsolidated::closeEvent(QCloseEvent* event) {
    // The mnuCategorized command is enabled again before the default close handling.
    m_mdi.action(QStringLiteral("mnuCategorized"))->setEnabled(true);
    QWidget::closeEvent(event);
}
