/*
 * Shows two tabs, one grid of each account's currency and one grid of currency conversion rates,
 * and writes each edit made in a grid to the database through CurrencyEdits. Each grid is rebuilt
 * from the database when its tab is shown and again after every edit, so what it shows is what is
 * stored. Edits are only possible after the grid's Edit button is pressed, and setEditing has to
 * run after every rebuild to bring that state back. The flag m_loading is set while a grid is
 * rebuilt, so that item changes made then are not taken as user edits.
 */
#include "CurrencyScreen.h"

#include "ListDelegate.h"
#include "SortDirection.h"
#include "core/currency/Currencies.h"
#include "core/currency/CurrencyEdits.h"
#include "core/money/Dates.h"
#include "core/money/TypedNumbers.h"
#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "gui/widgets/GridLayout.h"
#include "gui/widgets/ScrollingTabs.h"
#include "ui_CurrencyScreen.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QStatusBar>

namespace {

const QString EditMark = QStringLiteral(" ✎");

// The column order of the accounts grid; AccountKey is hidden and holds the key used to find the
// account when a row is edited.
enum AccountColumn { AccountKey, AccountName, AccountCode, AccountCurrencyName };
enum RateColumn { RateCode, RateName, RateFactor, RateUpdated };

// Cells built with this cannot be edited even when their grid is in editing mode; only the
// currency cells and the rate cell are created editable.
QStandardItem* readOnly(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

} // namespace

CurrencyScreen::CurrencyScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::CurrencyScreen>()), m_context(context),
      m_accounts(new QStandardItemModel(this)), m_rates(new QStandardItemModel(this)) {
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("Set Currency - ") + programTitle());
    m_direction = std::make_unique<SortDirection>(m_ui->directionLabel, m_ui->directionButton);

    // The same list fills both pick lists, so codes[i] and names[i] belong to the same currency;
    // it is fetched unsorted and ascending, whatever the sort box says.
    QStringList codes, names;
    for (const Currencies::CurrencyRow& c :
         Currencies(*context.database).currencyList(Currencies::CurrencyKind::All, Currencies::CurrencyOrder::None, false)) {
        codes << c.code;
        names << c.name;
    }
    m_ui->accountCurrencyGrid->setModel(m_accounts);
    m_ui->accountCurrencyGrid->setItemDelegateForColumn(AccountCode, new ListDelegate(codes, this));
    m_ui->accountCurrencyGrid->setItemDelegateForColumn(AccountCurrencyName, new ListDelegate(names, this));
    m_ui->conversionRateGrid->setModel(m_rates);
    // Only the rate column gets a guard: for a USD row it shows the fixed-dollar message and
    // returns true, so no editor opens and the rate cannot be changed.
    m_ui->conversionRateGrid->setItemDelegateForColumn(
        RateFactor, new GuardedDelegate(
                        [this](const QModelIndex& index) {
                            if (m_rates->item(index.row(), RateCode)->text() != QLatin1String("USD"))
                                return false;
                            m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok,
                                                       Dialogs::Answer::Ok, programTitle(),
                                                       CurrencyEdits::DollarIsFixed});
                            return true;
                        },
                        this));
    // These captions are in the same order as the orders table in refreshCurrencyGrid, so the box
    // index picks the sort order.
    m_ui->sortBox->addItems({QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Conversion Rate"),
                                QStringLiteral("Last Update Date")});

    // Grid edits reach the database only through these two handlers, and only when no rebuild is
    // under way.
    connect(m_accounts, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!m_loading)
            accountEdited(item->row(), item->column());
    });
    connect(m_rates, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!m_loading)
            rateEdited(item->row());
    });
    // Each tab shows what is stored when it is shown.
    makeTabsScroll(m_ui->tabs);
    // Index Rates (1) rebuilds the rates grid; any other index rebuilds the accounts grid.
    connect(m_ui->tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == Rates)
            refreshCurrencyGrid();
        else
            loadAccounts();
    });
    connect(m_ui->sortBox, &QComboBox::activated, this, &CurrencyScreen::refreshCurrencyGrid);
    connect(m_ui->usedCurrenciesOption, &QRadioButton::toggled, this, &CurrencyScreen::refreshCurrencyGrid);
    // The flag is flipped first so that the rebuild that follows sorts in the new direction.
    connect(m_ui->directionButton, &QToolButton::clicked, this, [this] {
        m_direction->flip();
        m_ui->sortBox->setFocus();
        refreshCurrencyGrid();
    });
    // grid 0 is the accounts grid and 1 is the rates grid, the same numbering setEditing uses.
    for (int grid = 0; grid < 2; ++grid) {
        connect(grid == 0 ? m_ui->editAccountsButton : m_ui->editRatesButton, &QPushButton::clicked, this,
                [this, grid] { setEditing(grid, true); });
        connect(grid == 0 ? m_ui->readOnlyAccountsButton : m_ui->readOnlyRatesButton, &QPushButton::clicked, this,
                [this, grid] { setEditing(grid, false); });
    }
    // Both grids are filled at once, so each is ready whichever tab is shown first.
    loadAccounts();
    refreshCurrencyGrid();
}

CurrencyScreen::~CurrencyScreen() = default;

int CurrencyScreen::currentTab() const { return m_ui->tabs->currentIndex(); }

void CurrencyScreen::loadAccounts() {
    m_loading = true;
    // clear() drops the header captions along with their edit marks, so the editing state is read
    // from the buttons first and restored by setEditing at the end.
    const bool editing = m_ui->readOnlyAccountsButton->isEnabled();
    m_accounts->clear();
    m_accounts->setHorizontalHeaderLabels({QString(), QStringLiteral("Account Name"), QStringLiteral("Currency"),
                                           QStringLiteral("Currency Name")});
    for (const Currencies::AccountCurrencyRow& row : Currencies(*m_context.database).accountCurrencyList())
        m_accounts->appendRow({readOnly(QString::number(row.accountKey)), readOnly(row.accountName),
                               new QStandardItem(row.code), new QStandardItem(row.name)});
    QTableView* grid = m_ui->accountCurrencyGrid;
    grid->setColumnHidden(AccountKey, true);
    fitColumns(grid, m_context.paths.windowSettings());
    m_loading = false;
    setEditing(0, editing);
}

void CurrencyScreen::refreshCurrencyGrid() {
    // Indexed by the sort box index: for example index 2, "Conversion Rate", sorts by Rate; an
    // index of -1 (nothing picked) gives no order.
    static const Currencies::CurrencyOrder orders[] = {Currencies::CurrencyOrder::Code, Currencies::CurrencyOrder::Description,
                                                      Currencies::CurrencyOrder::Rate, Currencies::CurrencyOrder::UpdateDate};
    const int order = m_ui->sortBox->currentIndex();
    const auto kind = m_ui->usedCurrenciesOption->isChecked() ? Currencies::CurrencyKind::InUse : Currencies::CurrencyKind::All;
    m_loading = true;
    const bool editing = m_ui->readOnlyRatesButton->isEnabled();
    m_rates->clear();
    m_rates->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Description"),
                                        QStringLiteral("Conversion Rate"), QStringLiteral("Last Update Date")});
    for (const Currencies::CurrencyRow& row : Currencies(*m_context.database)
                                                 .currencyList(kind, order >= 0 ? orders[order] : Currencies::CurrencyOrder::None,
                                                               m_direction->descending())) {
        auto* factor = new QStandardItem(numberText(row.factor, 0));
        factor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_rates->appendRow({readOnly(row.code), readOnly(row.name), factor,
                            readOnly(row.updated ? shortDateText(*row.updated) : QString())});
    }
    QTableView* grid = m_ui->conversionRateGrid;
    fitColumns(grid, m_context.paths.windowSettings());
    m_loading = false;
    setEditing(1, editing);
}

// Turns editing of one grid on or off. The edit mark is removed before it is added back, so
// calling this twice with on true still leaves one mark, for example "Currency ✎".
void CurrencyScreen::setEditing(int grid, bool on) {
    QStandardItemModel* model = grid == 0 ? m_accounts : m_rates;
    const QList<int> columns = grid == 0 ? QList<int>{AccountCode, AccountCurrencyName} : QList<int>{RateFactor};
    for (int column : columns) {
        QString header = model->headerData(column, Qt::Horizontal).toString();
        header.remove(EditMark);
        model->setHeaderData(column, Qt::Horizontal, on ? header + EditMark : header);
    }
    QTableView* view = grid == 0 ? m_ui->accountCurrencyGrid : m_ui->conversionRateGrid;
    // The mark widens a header: its column grows so the caption stays whole.
    QHeaderView* headers = view->horizontalHeader();
    for (int column : columns)
        headers->resizeSection(column, std::max(headers->sectionSize(column), headers->sectionSizeHint(column)));
    // With AnyKeyPressed, typing into a cell starts an edit without a double click.
    view->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers);
    (grid == 0 ? m_ui->readOnlyAccountsButton : m_ui->readOnlyRatesButton)->setEnabled(on);
    (grid == 0 ? m_ui->editAccountsButton : m_ui->editRatesButton)->setEnabled(!on);
    m_ui->statusBar->showMessage(on ? QStringLiteral("The column headers with Edit icons could be edited.") : QString());
}

void CurrencyScreen::accountEdited(int row, int column) {
    Database& db = *m_context.database;
    // The hidden key column identifies the account; the edited cell holds either a code or a
    // currency name.
    const int key = m_accounts->item(row, AccountKey)->text().toInt();
    const QString text = m_accounts->item(row, column)->text();
    try {
        // A name is turned into its code, and a code is used as typed. A name that matches no
        // currency, or a code that setAccountCurrency refuses, leads to the unknown-currency
        // message.
        const std::optional<QString> code =
            column == AccountCurrencyName ? CurrencyEdits::currencyCodeByName(db, text) : std::optional(text);
        if (!code || !CurrencyEdits::setAccountCurrency(db, key, *code))
            m_context.dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                       programTitle(), CurrencyEdits::unknownCurrency(text)});
    } catch (const DbError& error) {
        m_context.tellFailure(error, QStringLiteral("The currency of the account was not changed"));
    }
    // After the edit has ended: the grid shows what is stored.
    QMetaObject::invokeMethod(this, &CurrencyScreen::loadAccounts, Qt::QueuedConnection);
}

void CurrencyScreen::rateEdited(int row) {
    const QString code = m_rates->item(row, RateCode)->text();
    // An empty string means the rate was stored; any other text is the reason for refusing it and
    // is shown to the user.
    const QString refusal = CurrencyEdits::setConversionRate(*m_context.database, code,
                                                             m_rates->item(row, RateFactor)->text(), m_context.today());
    if (!refusal.isEmpty())
        m_context.dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                   programTitle(), refusal});
    // The reload also puts back the stored rate after a refusal. It is queued because clearing the
    // model inside an itemChanged handler would delete the item whose signal is still being
    // delivered.
    QMetaObject::invokeMethod(this, &CurrencyScreen::refreshCurrencyGrid, Qt::QueuedConnection);
}

void CurrencyScreen::closeEvent(QCloseEvent* event) {
    // The owner is told before the widget's own close handling runs.
    emit closed();
    QWidget::closeEvent(event);
}
