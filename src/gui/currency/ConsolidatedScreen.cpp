/*
 * Two tabs over all accounts. The Balance tab lists each account's last balance converted into a
 * chosen currency; its check marks choose which accounts make up the net balance, and a chart
 * shows the result as bars by account or by currency, or as a line over time. The Detail tab
 * searches account details and reminders. refreshBalanceGrid() stores the currency, rows and net
 * balance in m_code, m_rows and m_net, and drawChart() draws from those, so the grid is refreshed
 * before the chart. While m_loading is set, the reactions to the currency box and to check cells
 * do nothing, so filling the widgets in code does not feed back into the database or cause a
 * second refresh.
 */
#include "ConsolidatedScreen.h"

#include "SortDirection.h"
#include "core/charts/ChartSummaries.h"
#include "core/currency/Currencies.h"
#include "core/currency/CurrencyEdits.h"
#include "core/details/DetailSearch.h"
#include "core/money/Dates.h"
#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "gui/widgets/ChartParts.h"
#include "gui/widgets/ChartView.h"
#include "gui/widgets/GridLayout.h"
#include "gui/widgets/ScrollingTabs.h"
#include "gui/widgets/TimeChart.h"
#include "ui_ConsolidatedScreen.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QCursor>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QValueAxis>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QToolTip>

namespace {

// The order matches the cells appended in refreshBalanceGrid() and its header labels; the key and
// mark columns are looked up by these names.
enum BalanceColumn { BalanceKey, BalanceMark, BalanceName, BalanceDate, BalanceCurrency, BalanceAmount, BalanceConverted };
// The order matches the cells appended in searchDetails(); the two key columns are hidden after
// each search.
enum DetailColumn { DetailAccountKey, DetailKey, DetailAccount, DetailCurrency, DetailReminder, DetailDone, DetailName, DetailDescription };

// Grid cells are read-only; only check cells made user-checkable can be changed.
QStandardItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setTextAlignment(alignment);
    return item;
}

// With no value the cell has no check state and shows no box. When userCheckable is false the
// state is shown but cannot be toggled.
QStandardItem* checkCell(std::optional<bool> checked, bool userCheckable) {
    auto* item = cell(QString(), Qt::AlignCenter);
    if (checked) {
        item->setCheckable(userCheckable);
        item->setData(*checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    return item;
}

} // namespace

ConsolidatedScreen::ConsolidatedScreen(AppContext& context, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ConsolidatedScreen>()), m_context(context),
      m_balances(new QStandardItemModel(this)), m_details(new QStandardItemModel(this)),
      m_chart(new ChartView(context.dialogs)) {
    m_ui->setupUi(this);
    m_chart->setObjectName(QStringLiteral("balanceChart"));
    m_chart->setAccessibleName(QStringLiteral("Balance chart"));
    m_chart->setImageName(QStringLiteral("balances.png"));
    m_chart->setRubberBand(QChartView::NoRubberBand);
    m_ui->chartLayout->addWidget(m_chart, 1);
    m_ui->balanceSplitter->setSizes({1, 1});
    // The line chart is reset to its full span of days; bar charts use the chart's own zoom reset.
    connect(m_chart, &ChartView::resetRequested, this, [this] {
        if (m_timeChart)
            showWholeHistory();
        else
            m_chart->chart()->zoomReset();
    });
    m_ui->chartKindBox->addItems({QStringLiteral("Balances by Account"), QStringLiteral("Balances by Currency"),
                                  QStringLiteral("Net Balance over Time")});
    // activated fires only on a user's choice, so setting the box in code does not redraw.
    connect(m_ui->chartKindBox, &QComboBox::activated, this, &ConsolidatedScreen::drawChart);
    m_detailDirection = std::make_unique<SortDirection>(m_ui->detailDirectionLabel, m_ui->detailDirectionButton);
    m_balanceDirection = std::make_unique<SortDirection>(m_ui->balanceDirectionLabel, m_ui->balanceDirectionButton);
    m_ui->balanceGrid->setModel(m_balances);
    m_ui->detailGrid->setModel(m_details);
    // Item 4 gets the chosen currency code appended in currencyPicked().
    m_ui->balanceSortBox->addItems({QStringLiteral("Account Name"), QStringLiteral("Last Balance Date"),
                                QStringLiteral("Currency"), QStringLiteral("Last Balance"), QStringLiteral("Amount in ")});
    m_ui->searchColumnBox->addItems({QStringLiteral("<Show All>"), QStringLiteral("Account Name"), QStringLiteral("Currency"),
                                QStringLiteral("Remind Date"), QStringLiteral("Account Detail"),
                                QStringLiteral("Account Detail Description")});
    m_ui->detailSortBox->addItems({QStringLiteral("Account Name"), QStringLiteral("Currency"), QStringLiteral("Remind Date"),
                                QStringLiteral("Task Complete"), QStringLiteral("Account Detail"),
                                QStringLiteral("Account Detail Description")});
    m_ui->rangeDirectionBox->addItems({QStringLiteral("Next"), QStringLiteral("Last")});
    m_ui->rangePeriodBox->addItems({QStringLiteral("Week"), QStringLiteral("Month"), QStringLiteral("Year")});
    // Month is the default period of a reminder range.
    m_ui->rangePeriodBox->setCurrentIndex(1);
    // Search text may contain any characters except a single quote.
    m_ui->searchEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^']*")), this));
    // The range controls start disabled and become enabled only while the reminder-range option is
    // on.
    for (QWidget* w : {static_cast<QWidget*>(m_ui->rangeDirectionBox), static_cast<QWidget*>(m_ui->rangeCountEdit),
                       static_cast<QWidget*>(m_ui->rangePeriodBox)})
        w->setEnabled(false);

    makeTabsScroll(m_ui->tabs);
    connect(m_ui->tabs, &QTabWidget::currentChanged, this, &ConsolidatedScreen::showHint);
    connect(m_ui->currencyBox, &QComboBox::currentIndexChanged, this, [this] {
        // Ignored while fillCurrencyBox() clears and refills the box, since each change of index
        // there would otherwise refresh the grid.
        if (!m_loading)
            currencyPicked();
    });
    connect(m_ui->usedCurrenciesOption, &QRadioButton::toggled, this, &ConsolidatedScreen::fillCurrencyBox);
    // toggled fires both when this option turns on and when it turns off, so switching between all
    // and checked accounts refreshes once.
    connect(m_ui->allItemsOption, &QRadioButton::toggled, this, &ConsolidatedScreen::refreshBalanceGrid);
    connect(m_ui->balanceSortBox, &QComboBox::activated, this, &ConsolidatedScreen::refreshBalanceGrid);
    connect(m_ui->balanceDirectionButton, &QToolButton::clicked, this, [this] {
        m_balanceDirection->flip();
        m_ui->balanceSortBox->setFocus();
        refreshBalanceGrid();
    });
    // Unlike the balance order, a new detail direction takes effect only at the next search.
    connect(m_ui->detailDirectionButton, &QToolButton::clicked, this, [this] {
        m_detailDirection->flip();
        m_ui->detailSortBox->setFocus();
    });
    connect(m_ui->reminderRangeOption, &QRadioButton::toggled, this, [this](bool range) {
        for (QWidget* w : {static_cast<QWidget*>(m_ui->rangeDirectionBox), static_cast<QWidget*>(m_ui->rangeCountEdit),
                           static_cast<QWidget*>(m_ui->rangePeriodBox)})
            w->setEnabled(range);
        // Turning the range off empties the count, so an old count cannot fail validation later.
        if (!range)
            m_ui->rangeCountEdit->clear();
    });
    connect(m_ui->searchButton, &QPushButton::clicked, this, &ConsolidatedScreen::searchDetails);
    // Find switches to the Detail tab before focusing its search box.
    connect(new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, this, [this] {
                m_ui->tabs->setCurrentIndex(Detail);
                m_ui->searchEdit->setFocus();
            });
    // Toggling a check cell arrives as itemChanged; markToggled() filters the changes that come
    // from reloading.
    connect(m_balances, &QStandardItemModel::itemChanged, this, &ConsolidatedScreen::markToggled);

    // Filling the currency box also draws the balances and chart; an initial search then lists
    // details with the default criteria.
    fillCurrencyBox();
    searchDetails();
    showHint();
}

ConsolidatedScreen::~ConsolidatedScreen() = default;

int ConsolidatedScreen::currentTab() const { return m_ui->tabs->currentIndex(); }

void ConsolidatedScreen::showHint() {
    m_ui->statusBar->showMessage(
        currentTab() == Balance
            ? QStringLiteral("This screen shows the Net Balance, in any given currency, for the accounts that are "
                             "checked in the Check box column.")
            : QStringLiteral("This screen helps analyse Account Details and reminders from all the accounts."));
}

void ConsolidatedScreen::fillCurrencyBox() {
    // The option chooses between the currencies in use and all currencies.
    const auto kind = m_ui->usedCurrenciesOption->isChecked() ? Currencies::CurrencyKind::InUse : Currencies::CurrencyKind::All;
    m_loading = true;
    m_ui->currencyBox->clear();
    for (const Currencies::CurrencyRow& row :
         Currencies(*m_context.database).currencyList(kind, Currencies::CurrencyOrder::None, false))
        m_ui->currencyBox->addItem(row.code);
    m_loading = false;
    // USD is chosen when listed, otherwise the first currency; with an empty box the code stays
    // empty and the grid stays empty.
    m_ui->currencyBox->setCurrentIndex(std::max(0, m_ui->currencyBox->findText(QStringLiteral("USD"))));
    // The explicit call refreshes the grid even when the index does not change and so no signal
    // arrives.
    currencyPicked();
}

void ConsolidatedScreen::currencyPicked() {
    const QString code = m_ui->currencyBox->currentText();
    m_ui->balanceSortBox->setItemText(4, QStringLiteral("Amount in ") + code);
    refreshBalanceGrid();
}

void ConsolidatedScreen::refreshBalanceGrid() {
    // Indexed by the balance sort box, whose five items are in this same order.
    static const Currencies::BalanceOrder orders[] = {
        Currencies::BalanceOrder::AccountName, Currencies::BalanceOrder::LastBalanceDate, Currencies::BalanceOrder::Currency,
        Currencies::BalanceOrder::LastBalance, Currencies::BalanceOrder::Converted};
    const QString code = m_ui->currencyBox->currentText();
    const bool checkedOnly = m_ui->checkedItemsOption->isChecked();
    m_loading = true;
    m_balances->clear();
    m_balances->setHorizontalHeaderLabels({QStringLiteral("Account Key"), QStringLiteral("✓"), QStringLiteral("Account Name"),
                                           QStringLiteral("Last Balance Date"), QStringLiteral("Currency"),
                                           QStringLiteral("Last Balance"), QStringLiteral("Amount in ") + code});
    m_code = code;
    m_rows.clear();
    m_net = {};
    // With no currency code the grid and chart are emptied, and m_rows and m_net are reset for the
    // chart.
    if (!code.isEmpty()) {
        Currencies currencies(*m_context.database);
        // An unset sort box (-1) falls back to the first order.
        const int order = std::max(0, m_ui->balanceSortBox->currentIndex());
        const std::vector<Currencies::BalanceRow> rows = currencies.netBalanceList(
            code, checkedOnly ? Currencies::ListKind::Marked : Currencies::ListKind::All, orders[order],
            m_balanceDirection->descending());
        for (const Currencies::BalanceRow& row : rows)
            m_balances->appendRow({cell(QString::number(row.accountKey)), checkCell(row.marked, true),
                                   cell(row.accountName), cell(shortDateText(row.date), Qt::AlignCenter),
                                   cell(row.currency, Qt::AlignCenter), cell(row.balance, Qt::AlignRight | Qt::AlignVCenter),
                                   cell(row.converted, Qt::AlignRight | Qt::AlignVCenter)});
        // The net balance is read separately from the listed rows and is what bar tooltips and the
        // chart's net bar describe.
        m_net = currencies.netBalance(code);
        m_ui->netBalanceLabel->setText(Currencies::netBalanceText(m_net));
        m_rows = rows;
    }
    drawChart();
    QTableView* grid = m_ui->balanceGrid;
    // The key stays in a hidden column so markToggled() can find which account a check belongs to.
    grid->setColumnHidden(BalanceKey, true);
    grid->setColumnHidden(BalanceMark, checkedOnly);
    fitColumns(grid, m_context.paths.windowSettings());
    m_loading = false;
}

void ConsolidatedScreen::drawChart() {
    // The time chart of any earlier drawing is deleted first; it stays null for bar charts, which
    // the reset handler checks.
    delete m_timeChart;
    m_timeChart = nullptr;
    switch (m_ui->chartKindBox->currentIndex()) {
    case ByCurrency:
        drawBars(currencyBars(m_rows, m_net), true);
        break;
    case OverTime:
        drawHistory();
        break;
    default:
        drawBars(balanceBars(m_rows, m_net), false);
        break;
    }
}

// Draws one horizontal bar per account or currency on a fresh chart. When the last bar is the net
// balance it is selected, so it stands out in the selected colour.
void ConsolidatedScreen::drawBars(const std::vector<BalanceBar>& bars, bool byCurrency) {
    m_chart->setRubberBand(QChartView::NoRubberBand);
    QChart* chart = newChart();
    auto* set = new QBarSet(QStringLiteral("Amount in ") + m_code);
    QStringList names;
    for (const BalanceBar& bar : bars) {
        set->append(bar.value);
        names << bar.name;
    }
    set->setSelectedColor(QColor(46, 160, 67));
    if (!bars.empty() && bars.back().isNetBalance)
        set->selectBar(int(bars.size()) - 1);
    // The bars are captured by value, so the tooltips describe the bars of this drawing; the code
    // and net balance are read from the screen when hovering.
    connect(set, &QBarSet::hovered, this, [this, bars](bool entered, int index) {
        if (entered && index >= 0 && index < int(bars.size()))
            QToolTip::showText(QCursor::pos(), barTooltip(bars[std::size_t(index)], m_code, m_net), m_chart);
        else
            QToolTip::hideText();
    });
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* accounts = new QBarCategoryAxis;
    accounts->append(names);
    chart->addAxis(accounts, Qt::AlignLeft);
    series->attachAxis(accounts);
    QValueAxis* amounts = newValueAxis(QStringLiteral("Amount in ") + m_code);
    chart->addAxis(amounts, Qt::AlignBottom);
    series->attachAxis(amounts);
    // An empty chart gets a prompt as its title and keeps the axis range without rounding.
    if (bars.empty())
        chart->setTitle(QStringLiteral("Check accounts in the grid to see their balances here."));
    else
        amounts->applyNiceNumbers();
    chart->legend()->setVisible(false);
    m_chart->showChart(chart);
    m_chart->setAccessibleDescription(balanceBarsSummary(bars, m_code, byCurrency));
}

void ConsolidatedScreen::drawHistory() {
    // The history is read again for the current code on every drawing; an empty code leaves the
    // line empty.
    m_history.clear();
    if (!m_code.isEmpty()) {
        try {
            for (const Currencies::DatedCents& point : Currencies(*m_context.database).netBalanceHistory(m_code))
                m_history.push_back({point.day, double(point.cents) / 100});
        } catch (const DbError& error) {
            m_context.tellFailure(error, QStringLiteral("The net balance over time is not shown."));
        }
    }
    m_timeChart = new TimeChart(m_chart);
    m_timeChart->addLine(m_history, QStringLiteral("Net balance in ") + m_code, TimeChart::Scale::Amount,
                         QPen(QColor(31, 119, 180), 2));
    QChart* chart = m_timeChart->chart();
    // With no points, the axes and legend are hidden and the title asks the user to check
    // accounts.
    if (m_history.empty()) {
        chart->setTitle(QStringLiteral("Check accounts in the grid to see their net balance here."));
        for (QAbstractAxis* axis : chart->axes())
            axis->setVisible(false);
        chart->legend()->hide();
    }
    m_timeChart->show();
    m_chart->setAccessibleDescription(netBalanceHistorySummary(m_history, m_code));
    // The first view spans every day of the history, as after Reset Zoom.
    showWholeHistory();
}

void ConsolidatedScreen::showWholeHistory() {
    // allDays() gives nothing when there are no points, and the view is then left alone.
    if (const auto days = m_timeChart->allDays())
        m_timeChart->showDays(days->first, days->second);
}

void ConsolidatedScreen::markToggled(QStandardItem* item) {
    // Changes made while the grid is being filled, and changes in any other column, are ignored.
    if (m_loading || item->column() != BalanceMark)
        return;
    // The account key is read from the hidden key column of the same row.
    const int key = m_balances->item(item->row(), BalanceKey)->text().toInt();
    CurrencyEdits::setNetBalanceFlag(*m_context.database, key, item->checkState() == Qt::Checked);
    // The refresh is queued because it clears the model, which must not happen while the model is
    // still emitting itemChanged for this item.
    QMetaObject::invokeMethod(this, &ConsolidatedScreen::refreshBalanceGrid, Qt::QueuedConnection);
}

// Gathers the criteria from the widgets into a DetailSearch, runs it against today's date and
// fills the detail grid with the rows found.
void ConsolidatedScreen::searchDetails() {
    DetailSearch search;
    search.column = DetailSearch::Column(std::max(0, m_ui->searchColumnBox->currentIndex()));
    // Show All ignores any typed text, so the box is emptied to match.
    if (search.column == DetailSearch::Column::ShowAll)
        m_ui->searchEdit->clear();
    search.text = m_ui->searchEdit->text();
    search.range = m_ui->reminderRangeOption->isChecked();
    search.direction = DetailSearch::Direction(m_ui->rangeDirectionBox->currentIndex());
    search.count = m_ui->rangeCountEdit->text();
    search.period = DetailSearch::Period(m_ui->rangePeriodBox->currentIndex());
    search.order = DetailSearch::Order(std::max(0, m_ui->detailSortBox->currentIndex()));
    search.descending = m_detailDirection->descending();
    // A range needs a count that rangeCount() accepts; otherwise the user is told, focus goes to
    // the count and the grid keeps its old rows.
    if (search.range && !search.rangeCount()) {
        m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                                   QStringLiteral("The number of weeks, months or years must be a number.")});
        m_ui->rangeCountEdit->setFocus();
        return;
    }

    m_details->clear();
    m_details->setHorizontalHeaderLabels({QStringLiteral("Account Key"), QStringLiteral("Account Detail Key"),
                                          QStringLiteral("Account Name"), QStringLiteral("Currency "),
                                          QStringLiteral("Remind Date"), QStringLiteral("✓"), QStringLiteral("Account Detail"),
                                          QStringLiteral("Account Detail Description")});
    for (const DetailSearch::Row& row : search.run(*m_context.database, m_context.today())) {
        // A stored task value of -1 shows as checked, any other value as unchecked, and no value
        // shows no box.
        const std::optional<bool> done =
            row.taskComplete ? std::optional(*row.taskComplete == -1) : std::nullopt;
        m_details->appendRow({cell(QString::number(row.accountKey)), cell(QString::number(row.detailKey)),
                              cell(row.accountName), cell(row.currency),
                              cell(row.reminder ? shortDateText(*row.reminder) : QString()), checkCell(done, false),
                              cell(row.detailName), cell(row.description)});
    }
    QTableView* grid = m_ui->detailGrid;
    grid->setColumnHidden(DetailAccountKey, true);
    grid->setColumnHidden(DetailKey, true);
    fitColumns(grid, m_context.paths.windowSettings());
}

void ConsolidatedScreen::closeEvent(QCloseEvent* event) {
    // closed is emitted before the base class handles the event.
    emit closed();
    QWidget::closeEvent(event);
}
