/*
 * Runs the currency screen, which has two grids, each backed by a QStandardItemModel. One tab
 * lists accounts with their currency code and name. The other lists currencies with their
 * conversion rates, ordered by the combo and the direction button. loadAccounts and
 * RefreshCurrencyGrid rebuild the grids from the database and raise m_loading while they fill, so
 * the itemChanged handlers see only user edits. accountEdited and rateEdited write each edit
 * through CurrencyEdits and then queue a reload, so the grid shows what was actually stored. Each
 * grid has Edit and Read buttons that setEditing uses to switch typing on and off.
 */
#include "frmCrrncy.h"

#include "CurrencyEdits.h"
#include "ListDelegate.h"
#include "SortDirection.h"
#include "app/frmMDI.h"
#include "clsCrrncy.h"
#include "platform/AppContext.h"
#include "platform/Dates.h"
#include "platform/Program.h"
#include "ui_frmCrrncy.h"

#include <QAction>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStatusBar>

namespace {

const QString ScreenName = QStringLiteral("frmCrrncy");
// Appended to the headers of editable columns while editing is on; setEditing strips it before
// adding it again, so it never doubles.
const QString EditMark = QStringLiteral(" ✎");

// AcctKey holds the account key in a hidden column, which accountEdited reads back to know which
// account to change.
enum AccountColumn { AcctKey, AcctName, AcctCode, AcctCurrencyName };
enum RateColumn { RateCode, RateName, RateFactor, RateUpdated };

// Every cell is built this way except the account grid's code and name cells and the rate grid's
// factor cell, so only those can be edited.
QStandardItem* readOnly(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

} // namespace

frmCrrncy::frmCrrncy(AppContext& context, frmMDI& mdi, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::frmCrrncy>()), m_context(context), m_mdi(mdi),
      m_accounts(new QStandardItemModel(this)), m_rates(new QStandardItemModel(this)) {
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("Set Currency ") + ProgramTitle());
    setWindowIcon(mdi.windowIcon());
    m_mdi.EnableDisableMenus(true, ScreenName);
    m_direction = std::make_unique<SortDirection>(m_ui->lblColumn, m_ui->cmdOrder);

    // Every known currency code and name goes to a ListDelegate on the matching account column, so
    // those two columns are edited with these lists.
    QStringList codes, names;
    for (const clsCrrncy::CurrencyRow& c :
         clsCrrncy(*context.AppDatabase).CurrencyList(clsCrrncy::CurrencyKind::All, clsCrrncy::CurrencyOrder::None, false)) {
        codes << c.code;
        names << c.name;
    }
    m_ui->vsFGAcctCrrncy->setModel(m_accounts);
    m_ui->vsFGAcctCrrncy->setItemDelegateForColumn(AcctCode, new ListDelegate(codes, this));
    m_ui->vsFGAcctCrrncy->setItemDelegateForColumn(AcctCurrencyName, new ListDelegate(names, this));
    m_ui->vsFGCrrncyFctr->setModel(m_rates);
    // The guard shows the DollarIsFixed refusal and returns true only when the row's code is USD;
    // for every other row it returns false.
    m_ui->vsFGCrrncyFctr->setItemDelegateForColumn(
        RateFactor, new GuardedDelegate(
                        [this](const QModelIndex& index) {
                            if (m_rates->item(index.row(), RateCode)->text() != QLatin1String("USD"))
                                return false;
                            m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok,
                                                       Dialogs::Answer::Ok, ProgramTitle(),
                                                       CurrencyEdits::refusal(CurrencyEdits::RateChange::DollarIsFixed)});
                            return true;
                        },
                        this));
    m_ui->cmbOrderBy->addItems({QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Conversion Rate"),
                                QStringLiteral("Last Update Date")});

    // Both handlers ignore changes made while a grid is being filled, because m_loading is true
    // then.
    connect(m_accounts, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!m_loading)
            accountEdited(item->row(), item->column());
    });
    connect(m_rates, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!m_loading)
            rateEdited(item->row());
    });
    // Each tab shows what is stored when it is shown.
    connect(m_ui->vsIndexTab1, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == Rates)
            RefreshCurrencyGrid();
        else
            loadAccounts();
    });
    connect(m_ui->cmbOrderBy, &QComboBox::activated, this, &frmCrrncy::RefreshCurrencyGrid);
    connect(m_ui->OptnCrrncyShow0, &QRadioButton::toggled, this, &frmCrrncy::RefreshCurrencyGrid);
    // Flips the sort direction, hands focus back to the order combo and reloads with the new
    // direction.
    connect(m_ui->cmdOrder, &QToolButton::clicked, this, [this] {
        m_direction->flip();
        m_ui->cmbOrderBy->setFocus();
        RefreshCurrencyGrid();
    });
    // Grid 0 is the account grid and grid 1 is the rate grid; setEditing uses the same numbering.
    for (int grid = 0; grid < 2; ++grid) {
        connect(grid == 0 ? m_ui->cmdEdit0 : m_ui->cmdEdit1, &QPushButton::clicked, this,
                [this, grid] { setEditing(grid, true); });
        connect(grid == 0 ? m_ui->cmdRead0 : m_ui->cmdRead1, &QPushButton::clicked, this,
                [this, grid] { setEditing(grid, false); });
    }
    loadAccounts();
    RefreshCurrencyGrid();
}

frmCrrncy::~frmCrrncy() = default;

int frmCrrncy::currentTab() const { return m_ui->vsIndexTab1->currentIndex(); }

void frmCrrncy::loadAccounts() {
    m_loading = true;
    // Whether editing was on is read from the Read button, which setEditing enables only while
    // editing. clear() drops the header marks, so the setEditing call at the end restores the
    // marks and the edit triggers.
    const bool editing = m_ui->cmdRead0->isEnabled();
    m_accounts->clear();
    m_accounts->setHorizontalHeaderLabels({QString(), QStringLiteral("Account Name"), QStringLiteral("Currency"),
                                           QStringLiteral("Currency Name")});
    for (const clsCrrncy::AccountCurrencyRow& row : clsCrrncy(*m_context.AppDatabase).AccountCurrencyList())
        m_accounts->appendRow({readOnly(QString::number(row.accountKey)), readOnly(row.accountName),
                               new QStandardItem(row.code), new QStandardItem(row.name)});
    QTableView* grid = m_ui->vsFGAcctCrrncy;
    grid->setColumnHidden(AcctKey, true);
    // Widths are integer-divided by 15, so 2000 / 15 gives 133 and 880 / 15 gives 58.
    grid->setColumnWidth(AcctName, 2000 / 15);
    grid->setColumnWidth(AcctCode, 880 / 15);
    grid->horizontalHeader()->setStretchLastSection(true);
    m_loading = false;
    setEditing(0, editing);
}

void frmCrrncy::RefreshCurrencyGrid() {
    // Indexed by the order combo's position, in the same order as its items: index 2 ("Conversion
    // Rate") picks Rate. An empty combo gives -1, which maps to None.
    static const clsCrrncy::CurrencyOrder orders[] = {clsCrrncy::CurrencyOrder::Code, clsCrrncy::CurrencyOrder::Description,
                                                      clsCrrncy::CurrencyOrder::Rate, clsCrrncy::CurrencyOrder::UpdateDate};
    const int order = m_ui->cmbOrderBy->currentIndex();
    // With OptnCrrncyShow0 checked, only the InUse kind is listed; otherwise every currency is.
    const auto kind = m_ui->OptnCrrncyShow0->isChecked() ? clsCrrncy::CurrencyKind::InUse : clsCrrncy::CurrencyKind::All;
    m_loading = true;
    // The rate grid's editing state is kept across the reload in the same way as the account
    // grid's.
    const bool editing = m_ui->cmdRead1->isEnabled();
    m_rates->clear();
    m_rates->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Description"),
                                        QStringLiteral("Conversion Rate"), QStringLiteral("Last Update Date")});
    for (const clsCrrncy::CurrencyRow& row : clsCrrncy(*m_context.AppDatabase)
                                                 .CurrencyList(kind, order >= 0 ? orders[order] : clsCrrncy::CurrencyOrder::None,
                                                               m_direction->descending())) {
        // The factor is the only editable cell in this grid.
        auto* factor = new QStandardItem(row.factor.toPlainString());
        factor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_rates->appendRow({readOnly(row.code), readOnly(row.name), factor,
                            readOnly(row.updated ? shortDateText(*row.updated) : QString())});
    }
    QTableView* grid = m_ui->vsFGCrrncyFctr;
    grid->setColumnWidth(RateCode, 600 / 15);
    grid->setColumnWidth(RateName, 2000 / 15);
    grid->setColumnWidth(RateFactor, 1600 / 15);
    grid->horizontalHeader()->setStretchLastSection(true);
    m_loading = false;
    setEditing(1, editing);
}

void frmCrrncy::setEditing(int grid, bool on) {
    QStandardItemModel* model = grid == 0 ? m_accounts : m_rates;
    // These are the only columns that can hold editable cells in each grid, so only they get the
    // mark.
    const QList<int> columns = grid == 0 ? QList<int>{AcctCode, AcctCurrencyName} : QList<int>{RateFactor};
    for (int column : columns) {
        QString header = model->headerData(column, Qt::Horizontal).toString();
        // Removing the mark first makes repeated calls idempotent: "Currency ✎" becomes "Currency"
        // and then either stays or gets exactly one mark back.
        header.remove(EditMark);
        model->setHeaderData(column, Qt::Horizontal, on ? header + EditMark : header);
    }
    QTableView* view = grid == 0 ? m_ui->vsFGAcctCrrncy : m_ui->vsFGCrrncyFctr;
    // AnyKeyPressed lets typing on a cell start an edit, not just a double-click or the edit key.
    view->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers);
    (grid == 0 ? m_ui->cmdRead0 : m_ui->cmdRead1)->setEnabled(on);
    (grid == 0 ? m_ui->cmdEdit0 : m_ui->cmdEdit1)->setEnabled(!on);
    m_ui->StatusBar1->showMessage(on ? QStringLiteral("The column headers with Edit icons could be edited.") : QString());
}

// The account comes from the hidden key cell. An edited name is turned into a code first, and a
// name with no code writes nothing. An edited code is passed as typed.
void frmCrrncy::accountEdited(int row, int column) {
    Database& db = *m_context.AppDatabase;
    const int key = m_accounts->item(row, AcctKey)->text().toInt();
    const QString text = m_accounts->item(row, column)->text();
    try {
        const std::optional<QString> code =
            column == AcctCurrencyName ? CurrencyEdits::CurrencyCodeByName(db, text) : std::optional(text);
        if (code)
            CurrencyEdits::SetAccountCurrency(db, key, *code);
    } catch (const DbError&) {
        // The grid shows what is stored again below.
    }
    // After the edit has ended: the grid shows what is stored.
    QMetaObject::invokeMethod(this, &frmCrrncy::loadAccounts, Qt::QueuedConnection);
}

void frmCrrncy::rateEdited(int row) {
    const QString code = m_rates->item(row, RateCode)->text();
    // The typed text and today's date go to SetConversionRate. Any result other than Stored is
    // shown to the user with its refusal text.
    const CurrencyEdits::RateChange change = CurrencyEdits::SetConversionRate(
        *m_context.AppDatabase, code, m_rates->item(row, RateFactor)->text(), m_context.today());
    if (change != CurrencyEdits::RateChange::Stored)
        m_context.dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                   ProgramTitle(), CurrencyEdits::refusal(change)});
    // The reload runs whether or not the rate was stored, so a refused value is replaced by the
    // stored one.
    QMetaObject::invokeMethod(this, &frmCrrncy::RefreshCurrencyGrid, Qt::QueuedConnection);
}

void frmCrrncy::closeEvent(QCloseEvent* event) {
    // Turns the currency menu action back on as the screen closes.
    m_mdi.action(QStringLiteral("mnuCrrncy"))->setEnabled(true);
    QWidget::closeEvent(event);
}
