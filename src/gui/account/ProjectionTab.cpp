/*
 * A tab that projects a balance forward from a form. makeProjection checks the form and runs
 * BalanceProjection. It then fills a tree grid with year rows that carry month rows beneath them,
 * draws the balance, investment and tax lines, and fills the totals. Any edit to an input calls
 * clearResults, which empties the totals, the grid and the chart, so the results shown always
 * match the inputs. load fills the form with defaults for the current account.
 */
#include "ProjectionTab.h"

#include "core/charts/ChartSummaries.h"
#include "core/charts/ProjectionSeries.h"
#include "core/money/DisplayFormats.h"
#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "gui/widgets/ChartView.h"
#include "gui/widgets/TimeChart.h"
#include "gui/widgets/GridLayout.h"
#include "gui/widgets/ThemeColours.h"
#include "ui_ProjectionTab.h"

#include <QApplication>
#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QStandardItemModel>
#include <QStatusBar>

namespace {

// The blank grid keeps this many rows before any projection is made.
constexpr int EmptyRows = 44; // 45 grid rows with the header

// An Amount that tests false, one that could not be computed, shows as "--".
QString resultText(const BalanceProjection::Amount& amount) { return amount ? amountText(amount) : QStringLiteral("--"); }

// Year rows are bold on the theme's year-row colour. The tax cell is blank for rows not taxed.
QList<QStandardItem*> rowItems(const BalanceProjection::Row& row) {
    auto cell = [&row](const QString& text, Qt::Alignment alignment) {
        auto* item = new QStandardItem(text);
        item->setTextAlignment(alignment);
        if (row.yearRow) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            item->setBackground(ThemeColours::yearRow(QApplication::palette()));
        }
        return item;
    };
    auto amount = [](const BalanceProjection::Amount& a) { return a ? amountText(a) : QStringLiteral("--"); };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {cell(row.label, Qt::AlignCenter), cell(amount(row.investment), right), cell(amount(row.gain), right),
            cell(amount(row.balance), right), cell(row.taxed ? amount(row.tax) : QString(), right)};
}

} // namespace

ProjectionTab::ProjectionTab(AppContext& context, QStatusBar* status, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ProjectionTab>()), m_context(context), m_status(status),
      m_model(new QStandardItemModel(this)), m_chart(new ChartView(context.dialogs)) {
    m_ui->setupUi(this);
    m_chart->setObjectName(QStringLiteral("projectionChart"));
    m_chart->setAccessibleName(QStringLiteral("Projection chart"));
    m_chart->setImageName(QStringLiteral("projection.png"));
    m_ui->resultsSplitter->addWidget(m_chart);
    m_ui->resultsSplitter->setSizes({1, 1});
    connect(m_chart, &ChartView::resetRequested, this, &ProjectionTab::showAll);
    m_ui->projectionGrid->setModel(m_model);
    m_ui->compoundingBox->addItems(BalanceProjection::compoundings());
    m_ui->intervalBox->addItems(BalanceProjection::intervals());
    // The interval box starts with no selection.
    m_ui->intervalBox->setCurrentIndex(-1);
    for (int month = 1; month <= 12; ++month)
        m_ui->startMonthBox->addItem(QLocale().monthName(month, QLocale::ShortFormat), month);
    m_ui->makeProjectionButton->setDefault(true);

    connect(m_ui->makeProjectionButton, &QPushButton::clicked, this, &ProjectionTab::makeProjection);
    // Results always belong to the inputs shown.
    for (QLineEdit* box : {m_ui->startBalanceEdit, m_ui->yearsEdit, m_ui->taxEdit, m_ui->rateEdit,
                           m_ui->regularAmountEdit, m_ui->startYearEdit})
        connect(box, &QLineEdit::textChanged, this, &ProjectionTab::clearResults);
    for (QComboBox* box : {m_ui->compoundingBox, m_ui->intervalBox, m_ui->startMonthBox})
        connect(box, &QComboBox::currentIndexChanged, this, &ProjectionTab::clearResults);
    // Switching between monthly and yearly only expands or collapses the year rows; nothing is
    // recomputed.
    connect(m_ui->monthlyOption, &QRadioButton::toggled, this, [this](bool monthly) {
        if (monthly)
            m_ui->projectionGrid->expandAll();
        else
            m_ui->projectionGrid->collapseAll();
    });
    connect(m_ui->yearUpButton, &QToolButton::clicked, this, [this] { changeYear(1); });
    connect(m_ui->yearDownButton, &QToolButton::clicked, this, [this] { changeYear(-1); });
    formatGrid();
}

ProjectionTab::~ProjectionTab() = default;

void ProjectionTab::formatGrid() {
    // clear also drops the header labels, so they are set again here.
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Total Investment"),
                                        QStringLiteral("Total Gain"), QStringLiteral("Balance"),
                                        QStringLiteral("Tax")});
    m_model->setRowCount(EmptyRows);
    fitColumns(m_ui->projectionGrid, m_context.paths.windowSettings());
}

void ProjectionTab::clearResults() {
    for (QLineEdit* box : {m_ui->finalBalanceEdit, m_ui->projectedInvestmentEdit, m_ui->totalGainEdit})
        box->clear();
    formatGrid();
    // An empty series makes drawChart show only its message.
    drawChart({}, QDate());
}

// The previous TimeChart is deleted before a new one is built on the same view, so each drawing
// starts clean.
void ProjectionTab::drawChart(const std::vector<BalanceProjection::Row>& rows, const QDate& startDate) {
    m_series = ProjectionSeries::of(rows, startDate);
    delete m_timeChart;
    m_timeChart = new TimeChart(m_chart);
    using Scale = TimeChart::Scale;
    m_timeChart->addLine(m_series.balance, QStringLiteral("Balance"), Scale::Amount, QPen(QColor(31, 119, 180), 2));
    m_timeChart->addLine(m_series.investment, QStringLiteral("Total investment"), Scale::Amount,
                         QPen(QColor(90, 90, 90), 2));
    m_timeChart->addLine(m_series.tax, QStringLiteral("Total tax"), Scale::Amount, QPen(QColor(214, 39, 40), 1.5));
    QChart* chart = m_timeChart->chart();
    if (m_series.balance.empty()) {
        // Nothing to draw: the message alone, no axes of made-up dates and amounts.
        chart->setTitle(QStringLiteral("Make a projection to see it here."));
        for (QAbstractAxis* axis : chart->axes())
            axis->setVisible(false);
        chart->legend()->hide();
    }
    m_timeChart->show();
    m_chart->setAccessibleDescription(projectionSummary(m_series));
    // showAll runs after show, so the view spans the whole projection.
    showAll();
}

void ProjectionTab::showAll() {
    // allDays gives nothing when there is no data, and the range is then left as it is.
    if (const auto days = m_timeChart->allDays())
        m_timeChart->showDays(days->first, days->second);
}

void ProjectionTab::load() {
    formatGrid();
    show(ProjectionForm::defaults(*m_context.database, m_context.currentAccountKey, m_context.today()));
}

ProjectionForm ProjectionTab::form() const {
    ProjectionForm f;
    f.startBalance = m_ui->startBalanceEdit->text();
    f.years = m_ui->yearsEdit->text();
    f.rate = m_ui->rateEdit->text();
    f.compounding = m_ui->compoundingBox->currentText();
    f.tax = m_ui->taxEdit->text();
    f.interval = m_ui->intervalBox->currentText();
    f.amount = m_ui->regularAmountEdit->text();
    f.month = m_ui->startMonthBox->currentData().toInt();
    f.year = m_ui->startYearEdit->text();
    return f;
}

void ProjectionTab::show(const ProjectionForm& f) {
    m_ui->startBalanceEdit->setText(f.startBalance);
    m_ui->yearsEdit->setText(f.years);
    m_ui->rateEdit->setText(f.rate);
    m_ui->taxEdit->setText(f.tax);
    m_ui->regularAmountEdit->setText(f.amount);
    // Month 1 to 12 maps to items 0 to 11. Compounding and interval are not set here.
    m_ui->startMonthBox->setCurrentIndex(f.month - 1);
    m_ui->startYearEdit->setText(f.year);
}

// Text that does not parse leaves the year as it is. The result is clamped to 1 through 9999, so
// 9999 plus one stays 9999.
void ProjectionTab::changeYear(int by) {
    bool ok = false;
    const int year = m_ui->startYearEdit->text().toInt(&ok);
    if (ok)
        m_ui->startYearEdit->setText(QString::number(std::clamp(year + by, 1, 9999)));
}

void ProjectionTab::makeProjection() {
    m_ui->monthlyOption->setChecked(true);
    ProjectionForm f = form();
    const ProjectionForm::Check check = f.check();
    // The form is written back before any results are built, because each setText fires
    // clearResults, which would wipe results made earlier.
    show(f);
    if (check.refused != ProjectionForm::Refused::Nothing) {
        m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                   programTitle(), check.message});
        // The refused field gets the focus, so the user lands on the value to change.
        const QHash<ProjectionForm::Refused, QLineEdit*> boxes = {
            {ProjectionForm::Refused::Rate, m_ui->rateEdit},
            {ProjectionForm::Refused::Years, m_ui->yearsEdit},
            {ProjectionForm::Refused::StartBalance, m_ui->startBalanceEdit},
            {ProjectionForm::Refused::Tax, m_ui->taxEdit},
            {ProjectionForm::Refused::Amount, m_ui->regularAmountEdit},
            {ProjectionForm::Refused::StartYear, m_ui->startYearEdit}};
        boxes.value(check.refused)->setFocus();
        return;
    }
    BalanceProjection projection = f.projection();
    m_status->showMessage(QString());
    const std::vector<BalanceProjection::Row> rows = projection.makeProjection();
    formatGrid();
    // Setting the row count to zero drops the blank rows, so only projected rows remain.
    m_model->setRowCount(0);
    QStandardItem* year = nullptr;
    for (const BalanceProjection::Row& row : rows) {
        const QList<QStandardItem*> items = rowItems(row);
        // A month row that comes before any year row goes to the top level and becomes the parent
        // of the rows after it.
        if (row.yearRow || !year) {
            m_model->appendRow(items);
            year = items.first();
        } else {
            year->appendRow(items);
        }
    }
    m_ui->projectionGrid->expandAll();
    fitColumns(m_ui->projectionGrid, m_context.paths.windowSettings());
    drawChart(rows, projection.startDate);
    m_ui->finalBalanceEdit->setText(resultText(projection.finalBalance()));
    m_ui->projectedInvestmentEdit->setText(resultText(projection.totalInvestment()));
    m_ui->totalGainEdit->setText(resultText(projection.totalGain()));
    // Any total that could not be computed shows "--", and the status bar tells why.
    if (!projection.finalBalance() || !projection.totalInvestment() || !projection.totalGain())
        m_status->showMessage(QStringLiteral("Some amounts are too large to be handled, it will appear as '--'"));
}
