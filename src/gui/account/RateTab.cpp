#include "RateTab.h"

#include "RateExplanationDialog.h"
#include "core/accounts/RateChecks.h"
#include "core/money/DisplayFormats.h"
#include "core/money/Dates.h"
#include "core/program/AppContext.h"
#include "core/returns/Benchmark.h"
#include "core/returns/Returns.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/GridLayout.h"
#include "gui/widgets/KeyFilter.h"
#include "ui_RateTab.h"

#include <QHeaderView>
#include <QMenu>
#include <QShortcut>
#include <QStatusBar>

#include <QScrollBar>

namespace {

constexpr int FlagColumn = 0;
constexpr int PeriodRateColumn = 5;
constexpr int CommentColumn = 6;

} // namespace

RateTab::RateTab(AppContext& context, QStatusBar* status, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::RateTab>()), m_context(context), m_status(status),
      m_model(AccountRowsModel::Kind::Rates) {
    m_ui->setupUi(this);
    m_ui->rateGrid->setModel(&m_model);
    filterCommentBox(m_ui->commentSearchEdit);
    connect(m_ui->allItemsOption, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            load();
    });
    connect(m_ui->checkedItemsOption, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            load();
    });
    connect(m_ui->searchButton, &QPushButton::clicked, this, &RateTab::search);
    connect(m_ui->benchmarkRateEdit, &QLineEdit::editingFinished, this, &RateTab::showBenchmark);
    connect(new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, m_ui->commentSearchEdit, [this] { m_ui->commentSearchEdit->setFocus(); });
    connect(m_ui->commentSearchEdit, &QLineEdit::textChanged, this, [this] { m_searchAgain = false; });
    connect(m_ui->commentSearchEdit, &QLineEdit::returnPressed, m_ui->searchButton, &QPushButton::click);
    connect(&m_model, &AccountRowsModel::checkToggled, this, &RateTab::setCheckMark);
    m_ui->rateGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->rateGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("E&xplain Rate…"), this, &RateTab::explainSelectedRate)
            ->setEnabled(m_ui->rateGrid->currentIndex().isValid());
        menu.exec(m_ui->rateGrid->viewport()->mapToGlobal(at));
    });
}

void RateTab::explainSelectedRate() {
    const QModelIndex current = m_ui->rateGrid->currentIndex();
    if (!current.isValid()) {
        m_status->showMessage(QStringLiteral("Select an entry whose rate is to be explained."));
        return;
    }
    const AccountRowsModel::Row& entry = m_model.row(current.row());
    const AccountEntries entries(*m_context.database, m_context.currentAccountKey);
    const qint64 day = entry.date.toJulianDay();
    std::optional<RateExplanation> period;
    if (!entry.periodRate.isEmpty())
        period = RateExplanation::ofPeriodRate(entries, day);
    RateExplanationDialog dialog(RateExplanation::ofStartRate(entries, day), period,
                                 current.column() == PeriodRateColumn, this);
    dialog.exec();
}

RateTab::~RateTab() = default;

void RateTab::load() {
    Database& db = *m_context.database;
    const std::optional<Money> total = RateChecks::totalInvestment(db, m_context.currentAccountKey);
    m_ui->totalInvestmentEdit->setText(total ? amountText(total) : QStringLiteral("--"));
    const bool checkedOnly = m_ui->checkedItemsOption->isChecked();
    m_model.load(db, m_context.currentAccountKey, checkedOnly);
    // A row found before may now be another one.
    if (m_status->currentMessage() == m_foundText)
        m_status->clearMessage();
    m_searchAgain = false;
    m_ui->rateGrid->setColumnHidden(FlagColumn, checkedOnly);
    fitColumns(m_ui->rateGrid, m_context.paths.windowSettings());
    m_ui->searchButton->setDefault(true);
    showReturns();
}

void RateTab::showReturns() {
    m_entries = AccountEntries(*m_context.database, m_context.currentAccountKey).rows();
    const Returns::AccountReturns returns = Returns::of(m_entries);
    m_ui->moneyWeightedValue->setText(Returns::figureText(returns.moneyWeighted));
    m_ui->timeWeightedValue->setText(Returns::figureText(returns.timeWeighted));
    const std::vector<Benchmark::Point> invested = Benchmark::atRate(m_entries, 0);
    m_ui->gainValue->setText(invested.empty() ? QStringLiteral("--")
                                              : amountText(invested.back().balance - invested.back().benchmark));
    QTableWidget* years = m_ui->yearGrid;
    years->clear();
    years->setColumnCount(3);
    years->setHorizontalHeaderLabels({QStringLiteral("Year"), QStringLiteral("Return"), QStringLiteral("Span")});
    years->setRowCount(int(returns.years.size()));
    for (int row = 0; row < int(returns.years.size()); ++row) {
        const Returns::Figure& figure = returns.years[std::size_t(row)].figure;
        auto* value = new QTableWidgetItem(figure.cumulative ? Returns::percentText(*figure.cumulative)
                                                             : QStringLiteral("--"));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setToolTip(figure.reason);
        years->setItem(row, 0, new QTableWidgetItem(QString::number(returns.years[std::size_t(row)].year)));
        years->setItem(row, 1, value);
        years->setItem(row, 2, new QTableWidgetItem(QStringLiteral("%1 – %2").arg(
                                   shortDateText(QDate::fromJulianDay(figure.fromDay)),
                                   shortDateText(QDate::fromJulianDay(figure.toDay)))));
    }
    years->verticalHeader()->hide();
    fitColumns(years, m_context.paths.windowSettings());
    showBenchmark();
}

void RateTab::showBenchmark() {
    const QString typed = m_ui->benchmarkRateEdit->text().trimmed();
    bool isNumber = false;
    double percent = QLocale().toDouble(typed, &isNumber);
    if (!isNumber)
        percent = typed.toDouble(&isNumber);
    if (!isNumber || percent <= -100 || percent > 1000) {
        m_ui->benchmarkValue->setText(QStringLiteral("Type a yearly rate in percent, such as 5."));
        return;
    }
    try {
        const std::vector<Benchmark::Point> points = Benchmark::atRate(m_entries, percent / 100);
        m_ui->benchmarkValue->setText(points.empty() ? QStringLiteral("No balance to compare yet.")
                                                     : Benchmark::line(points.back(), percent / 100));
    } catch (const std::overflow_error&) {
        m_ui->benchmarkValue->setText(QStringLiteral("At that rate the flows grow beyond what an amount can hold."));
    }
}

void RateTab::search() {
    const QString text = m_ui->commentSearchEdit->text();
    if (text.trimmed().isEmpty())
        return;
    const int from = m_searchAgain ? m_ui->rateGrid->currentIndex().row() + 1 : 0;
    for (int row = from; row < m_model.rowCount(); ++row) {
        if (RateChecks::commentMatches(m_model.row(row).comment, text)) {
            m_ui->rateGrid->setCurrentIndex(m_model.index(row, CommentColumn));
            m_foundText = QStringLiteral("Found in row %1; Go finds the next.").arg(row + 1);
            m_status->showMessage(m_foundText);
            m_searchAgain = true;
            return;
        }
    }
    m_status->showMessage(m_searchAgain ? QStringLiteral("No further comment has \"%1\".").arg(text)
                                        : QStringLiteral("No comment has \"%1\".").arg(text));
    m_searchAgain = false;
}

void RateTab::setCheckMark(int row, bool checked) {
    const AccountRowsModel::Row entry = m_model.row(row);
    const int top = m_ui->rateGrid->verticalScrollBar()->value();
    try {
        BusyIndicator busy(m_status);
        RateChecks::setCheckMark(*m_context.database, m_context.log, entry.date, checked, m_context.currentAccountKey,
                                 busy.callback());
    } catch (const DbError& error) {
        m_context.tellFailure(error, QStringLiteral("The check mark was not changed"));
    }
    // Re-read without letting the view jump.
    m_model.load(*m_context.database, m_context.currentAccountKey, m_ui->checkedItemsOption->isChecked());
    m_ui->rateGrid->verticalScrollBar()->setValue(top);
    m_ui->rateGrid->setCurrentIndex(m_model.index(row, FlagColumn));
}
