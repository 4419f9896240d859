/*
 * Shows an account's entries with their rates in a grid, with the returns, the yearly returns and
 * a benchmark comparison beside them. It also finds comments, sets check marks, imports benchmark
 * indexes and opens the rate explanation dialog. load() refills the grid and then calls
 * showReturns(), which caches the entries in m_entries, lists the benchmarks and then shows the
 * benchmark. showBenchmark() therefore relies on m_entries from the last showReturns(). The
 * benchmark choice lives in the shared m_context.benchmark, which other tabs read, and is written
 * to the window settings file so it survives restarts.
 */
#include "RateTab.h"

#include "RateExplanationDialog.h"
#include "core/accounts/RateChecks.h"
#include "core/money/DisplayFormats.h"
#include "core/money/Dates.h"
#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "core/returns/BenchmarkIndexes.h"
#include "core/returns/Returns.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/GridLayout.h"
#include "gui/widgets/KeyFilter.h"
#include "ui_RateTab.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>

namespace {

// Column positions in the Rates kind of AccountRowsModel; the flag column holds the check mark,
// and the comment column is where a search match is selected.
constexpr int FlagColumn = 0;
// Explaining from this column opens the dialog on the period rate instead of the start rate.
constexpr int PeriodRateColumn = 5;
constexpr int CommentColumn = 6;

// The benchmark last chosen is kept with the window's settings, as a choice
// of how to look rather than data.
const QString BenchmarkIndexKey = QStringLiteral("benchmark/index");
// Holds the yearly rate as a fraction, e.g. 0.05 for 5 %, while the edit shows it in percent.
const QString BenchmarkRateKey = QStringLiteral("benchmark/rate");

} // namespace

RateTab::RateTab(AppContext& context, QStatusBar* status, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::RateTab>()), m_context(context), m_status(status),
      m_model(AccountRowsModel::Kind::Rates) {
    m_ui->setupUi(this);
    m_ui->rateGrid->setModel(&m_model);
    connect(&m_model, &AccountRowsModel::readFailed, m_status,
            [this](const QString& message) { m_status->showMessage(message); });
    filterCommentBox(m_ui->commentSearchEdit);
    // toggled fires for the option turning off as well as on; reloading only on "on" keeps it to
    // one load per switch.
    connect(m_ui->allItemsOption, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            load();
    });
    connect(m_ui->checkedItemsOption, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            load();
    });
    connect(m_ui->searchButton, &QPushButton::clicked, this, &RateTab::search);
    // The saved index name is taken as is; listBenchmarks() clears it later if no index of that
    // name is kept.
    const QSettings settings(m_context.paths.windowSettings(), QSettings::IniFormat);
    m_context.benchmark.indexName = settings.value(BenchmarkIndexKey).toString();
    bool isRate = false;
    const double rate = settings.value(BenchmarkRateKey).toDouble(&isRate);
    // A saved rate is used only if it parses and lies in (-1, 10], the same bounds
    // chooseBenchmark() enforces in percent; otherwise the context's current rate stays.
    if (isRate && rate > -1 && rate <= 10)
        m_context.benchmark.yearlyRate = rate;
    // Shown in percent with up to six significant digits, e.g. 0.05 is shown as "5".
    m_ui->benchmarkRateEdit->setText(QLocale().toString(m_context.benchmark.yearlyRate * 100, 'g', 6));
    connect(m_ui->benchmarkRateEdit, &QLineEdit::editingFinished, this, &RateTab::chooseBenchmark);
    connect(m_ui->benchmarkBox, &QComboBox::activated, this, &RateTab::chooseBenchmark);
    connect(m_ui->importIndexButton, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import Index"), QDir::homePath(),
                                                          QStringLiteral("CSV files (*.csv *.txt);;All files (*)"));
        if (!path.isEmpty())
            importIndex(path);
    });
    // The shortcut is scoped to this tab and its children, so Find elsewhere does not steal focus
    // into this edit.
    connect(new QShortcut(QKeySequence::Find, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, m_ui->commentSearchEdit, [this] { m_ui->commentSearchEdit->setFocus(); });
    // Changing the search text makes the next search start again from the top row.
    connect(m_ui->commentSearchEdit, &QLineEdit::textChanged, this, [this] { m_searchAgain = false; });
    connect(m_ui->commentSearchEdit, &QLineEdit::returnPressed, m_ui->searchButton, &QPushButton::click);
    connect(&m_model, &AccountRowsModel::checkToggled, this, &RateTab::setCheckMark);
    m_ui->rateGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built on each right-click so that Explain is enabled only while the grid has a
    // current cell.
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
    // The current row's date picks the balance whose rates are explained.
    const AccountRowsModel::Row& entry = m_model.row(current.row());
    const AccountEntries entries(*m_context.database, m_context.currentAccountKey);
    const qint64 day = entry.date.toJulianDay();
    std::optional<RateExplanation> period;
    // A period explanation is built only for entries that show a period rate; otherwise the dialog
    // offers the start rate alone.
    if (!entry.periodRate.isEmpty())
        period = RateExplanation::ofPeriodRate(entries, day);
    RateExplanationDialog dialog(RateExplanation::ofStartRate(entries, day), period,
                                 current.column() == PeriodRateColumn, this);
    dialog.exec();
}

RateTab::~RateTab() = default;

void RateTab::load() {
    Database& db = *m_context.database;
    // Without a total the box shows "--" rather than an amount.
    const std::optional<Money> total = RateChecks::totalInvestment(db, m_context.currentAccountKey);
    m_ui->totalInvestmentEdit->setText(total ? amountText(total) : QStringLiteral("--"));
    const bool checkedOnly = m_ui->checkedItemsOption->isChecked();
    m_model.load(m_context.database, m_context.currentAccountKey, checkedOnly);
    // A row found before may now be another one.
    if (m_status->currentMessage() == m_foundText)
        m_status->clearMessage();
    m_searchAgain = false;
    // When only checked entries are listed, every row is checked, so the check column is hidden.
    m_ui->rateGrid->setColumnHidden(FlagColumn, checkedOnly);
    fitColumns(m_ui->rateGrid, m_context.paths.windowSettings());
    // Makes Enter in the tab press Search.
    m_ui->searchButton->setDefault(true);
    showReturns();
}

void RateTab::showReturns() {
    // Cached here because showBenchmark() and a later change of benchmark replay these same
    // entries without reading them again.
    m_entries = AccountEntries(*m_context.database, m_context.currentAccountKey).rows();
    const Returns::AccountReturns returns = Returns::of(m_entries);
    m_ui->moneyWeightedValue->setText(Returns::figureText(returns.moneyWeighted));
    m_ui->timeWeightedValue->setText(Returns::figureText(returns.timeWeighted));
    // The entries are replayed at a zero rate, and the last point's balance minus its benchmark is
    // shown as the gain; with no points the gain is "--".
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
        // A year with no cumulative return shows "--", and its tooltip carries the reason from the
        // figure.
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
    // Listing first lets a stale index name be cleared before showBenchmark() replays with it.
    listBenchmarks();
    showBenchmark();
}

// Item 0 has no data, so an empty currentData() means the yearly rate; the kept indexes follow,
// each carrying its name as data.
void RateTab::listBenchmarks() {
    QComboBox* box = m_ui->benchmarkBox;
    box->clear();
    box->addItem(QStringLiteral("Yearly rate"));
    for (const QString& name : BenchmarkIndexes::names(*m_context.database))
        box->addItem(name, name);
    // If the remembered index is no longer kept, the name is cleared and the box falls back to the
    // yearly rate at index 0.
    const int chosen = box->findData(m_context.benchmark.indexName);
    if (chosen < 0)
        m_context.benchmark.indexName.clear();
    box->setCurrentIndex(std::max(0, chosen));
    // The panel is narrow: the box keeps room for its longest name.
    box->setMinimumWidth(box->sizeHint().width());
    // The rate edit and its percent sign are visible only for the yearly-rate choice.
    m_ui->benchmarkRateEdit->setVisible(m_context.benchmark.indexName.isEmpty());
    m_ui->benchmarkPercentLabel->setVisible(m_context.benchmark.indexName.isEmpty());
}

// Runs both when the box is activated and when editing of the rate ends. When an index is chosen,
// the yearly rate of the previous choice is carried along unchanged.
void RateTab::chooseBenchmark() {
    const QString index = m_ui->benchmarkBox->currentData().toString();
    m_ui->benchmarkRateEdit->setVisible(index.isEmpty());
    m_ui->benchmarkPercentLabel->setVisible(index.isEmpty());
    BenchmarkChoice choice{m_context.benchmark.yearlyRate, index};
    if (index.isEmpty()) {
        const QString typed = m_ui->benchmarkRateEdit->text().trimmed();
        bool isNumber = false;
        // The user's locale is tried first and the C locale second, so "5,5" under a comma locale
        // and "5.5" both give 5.5.
        double percent = QLocale().toDouble(typed, &isNumber);
        if (!isNumber)
            percent = typed.toDouble(&isNumber);
        // Accepted are rates above -100 % and up to 1000 %. On refusal the prompt takes the
        // benchmark line and the previous choice stays in effect, unsaved.
        if (!isNumber || percent <= -100 || percent > 1000) {
            m_ui->benchmarkValue->setText(QStringLiteral("Type a yearly rate in percent, such as 5."));
            return;
        }
        // 5.5 typed becomes 0.055 stored.
        choice.yearlyRate = percent / 100;
    }
    m_context.benchmark = choice;
    keepBenchmark();
    showBenchmark();
}

void RateTab::keepBenchmark() {
    QSettings settings(m_context.paths.windowSettings(), QSettings::IniFormat);
    settings.setValue(BenchmarkIndexKey, m_context.benchmark.indexName);
    settings.setValue(BenchmarkRateKey, m_context.benchmark.yearlyRate);
}

void RateTab::showBenchmark() {
    const BenchmarkReplay replay = replayBenchmark(*m_context.database, m_entries, m_context.benchmark);
    // With no replayed points the replay's problem text is shown in place of the comparison line.
    m_ui->benchmarkValue->setText(replay.points.empty() ? replay.problem
                                                        : Benchmark::line(replay.points.back(), replay.name));
}

void RateTab::importIndex(const QString& path) {
    BenchmarkIndexes::ReadLevels read;
    {
        BusyIndicator busy(m_status);
        read = BenchmarkIndexes::readLevels(CsvTable::open(path, std::nullopt, busy.callback()), QLocale(),
                                            busy.callback());
    }
    // Any problem line rejects the whole file; nothing is saved. Problems with a line number above
    // 0 are prefixed "Line n:", the others refer to the file as a whole.
    if (!read.problems.empty()) {
        QStringList lines;
        for (const LineProblem& problem : read.problems)
            lines << (problem.line > 0 ? QStringLiteral("Line %1: %2").arg(problem.line).arg(problem.reason)
                                       : problem.reason);
        m_context.dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                   programTitle(),
                                   QStringLiteral("The index was not imported from %1: each line must hold a date "
                                                  "and a level above 0.\n\n%2")
                                       .arg(QDir::toNativeSeparators(path), lines.join(QLatin1Char('\n')))});
        return;
    }
    // The default name is the file name without its last suffix, e.g. "index.daily.csv" gives
    // "index.daily", cut to the longest name allowed.
    QString name = QFileInfo(path).completeBaseName().left(BenchmarkIndexes::LongestName);
    // Asks until a name is accepted or the prompt is cancelled, which abandons the import; after a
    // refusal the prompt reopens with the trimmed name typed.
    for (;;) {
        const std::optional<QString> typed =
            m_context.dialogs.input(QStringLiteral("Name of the index:"), QStringLiteral("Import Index"), name);
        if (!typed)
            return;
        name = typed->trimmed();
        const QString refusal = BenchmarkIndexes::nameRefusal(name);
        if (refusal.isEmpty())
            break;
        m_context.dialogs.message(
            {Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(), refusal});
    }
    try {
        // Replacing a kept index needs a Yes; the dialog defaults to No, and any other answer
        // abandons the import unsaved.
        if (BenchmarkIndexes::names(*m_context.database).contains(name) &&
            m_context.dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No,
                                       programTitle(),
                                       QStringLiteral("An index named %1 is kept already. Replace its levels with "
                                                      "those of the file?")
                                           .arg(name)}) != Dialogs::Answer::Yes)
            return;
        BenchmarkIndexes::save(*m_context.database, name, read.levels);
    } catch (const DbError& error) {
        m_context.tellFailure(error, QStringLiteral("The index was not imported."));
        return;
    }
    // The imported index becomes the chosen benchmark, is remembered in the settings, appears in
    // the box and is shown at once.
    m_context.benchmark.indexName = name;
    keepBenchmark();
    listBenchmarks();
    showBenchmark();
    m_status->showMessage(QStringLiteral("%1 levels of %2 imported.").arg(read.levels.size()).arg(name));
}

void RateTab::search() {
    const QString text = m_ui->commentSearchEdit->text();
    // Text that is empty or only spaces does nothing.
    if (text.trimmed().isEmpty())
        return;
    // A repeated search continues below the current row; a new text or a reload starts again at
    // row 0.
    const int from = m_searchAgain ? m_ui->rateGrid->currentIndex().row() + 1 : 0;
    for (int row = from; row < m_model.rowCount(); ++row) {
        if (RateChecks::commentMatches(m_model.row(row).comment, text)) {
            m_ui->rateGrid->setCurrentIndex(m_model.index(row, CommentColumn));
            // The message counts rows from 1, so a match at model row 4 reads "row 5"; it is kept
            // so load() can recognise and clear it.
            m_foundText = QStringLiteral("Found in row %1; Go finds the next.").arg(row + 1);
            m_status->showMessage(m_foundText);
            m_searchAgain = true;
            return;
        }
    }
    // The search does not wrap: after the last match it reports that nothing further was found and
    // resets, so the next Go starts at the top.
    m_status->showMessage(m_searchAgain ? QStringLiteral("No further comment has \"%1\".").arg(text)
                                        : QStringLiteral("No comment has \"%1\".").arg(text));
    m_searchAgain = false;
}

void RateTab::setCheckMark(int row, bool checked) {
    // The entry's date identifies the balance whose check mark changes.
    const AccountRowsModel::Row entry = m_model.row(row);
    // The scroll position is taken before the reload and restored after it so the view does not
    // jump.
    const int top = m_ui->rateGrid->verticalScrollBar()->value();
    try {
        BusyIndicator busy(m_status);
        RateChecks::setCheckMark(*m_context.database, m_context.log, entry.date, checked, m_context.currentAccountKey,
                                 busy.callback());
    } catch (const DbError& error) {
        // On failure the grid is still reloaded below, so it shows the marks as the database holds
        // them.
        m_context.tellFailure(error, QStringLiteral("The check mark was not changed"));
    }
    // Re-read without letting the view jump.
    m_model.load(m_context.database, m_context.currentAccountKey, m_ui->checkedItemsOption->isChecked());
    m_ui->rateGrid->verticalScrollBar()->setValue(top);
    // Selects the same row number's check cell again after the reload.
    m_ui->rateGrid->setCurrentIndex(m_model.index(row, FlagColumn));
}
