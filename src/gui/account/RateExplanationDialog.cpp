/*
 * Shows in a dialog how one balance's rate was made up: a summary sentence, a table of flows with
 * total rows, and a reason or staleness note. The start-rate explanation is always there, and the
 * period-rate one only when given, in which case a box switches between them. shown() picks the
 * explanation from the box's index. showExplanation() rebuilds the labels and the table from it on
 * every switch, and Copy puts the same explanation's tab-separated text on the clipboard.
 */
#include "RateExplanationDialog.h"

#include "core/money/Dates.h"
#include "ui_RateExplanationDialog.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>

namespace {

QString rateText(const QString& stored) {
    bool number = false;
    const double rate = stored.toDouble(&number);
    return number ? QLocale().toString(rate, 'f', 2) + QStringLiteral(" %") : QStringLiteral("--");
}

// A start rate names only its day; a period rate also needs an opening day, taken from the day of
// its first flow.
QString summary(const RateExplanation& e) {
    const QString end = shortDateText(QDate::fromJulianDay(e.day));
    if (!e.isPeriod)
        return QStringLiteral("Start rate of the balance of %1: %2. It grows every investment before that day "
                              "into the balance.")
            .arg(end, rateText(e.storedRate));
    // With no flows the opening day is left blank rather than reading past an empty vector.
    const QString start = e.flows.empty() ? QString() : shortDateText(QDate::fromJulianDay(e.flows.front().day));
    return QStringLiteral("Rate of the period from %1 to %2: %3. It grows the opening balance and every "
                          "investment of the period into the closing balance.")
        .arg(start, end, rateText(e.storedRate));
}

} // namespace

RateExplanationDialog::RateExplanationDialog(RateExplanation startRate, std::optional<RateExplanation> periodRate,
                                             bool periodFirst, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::RateExplanationDialog>()), m_startRate(std::move(startRate)),
      m_periodRate(std::move(periodRate)) {
    m_ui->setupUi(this);
    m_ui->kindBox->addItem(QStringLiteral("Start rate"));
    if (m_periodRate)
        m_ui->kindBox->addItem(QStringLiteral("Period rate"));
    m_ui->kindBox->setEnabled(m_periodRate.has_value());
    // The period rate is preselected only when asked for and present; otherwise the start rate at
    // index 0 shows.
    m_ui->kindBox->setCurrentIndex(periodFirst && m_periodRate ? 1 : 0);
    QPushButton* copy = m_ui->buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyButton"));
    copy->setToolTip(QStringLiteral("Put the table on the clipboard as tab-separated text"));
    connect(copy, &QPushButton::clicked, this, &RateExplanationDialog::copyTable);
    connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the items and the index are set, so filling the box does not redraw early;
    // the first drawing is the explicit call below.
    connect(m_ui->kindBox, &QComboBox::currentIndexChanged, this, &RateExplanationDialog::showExplanation);
    m_ui->flowTable->verticalHeader()->hide();
    showExplanation();
}

RateExplanationDialog::~RateExplanationDialog() = default;

const RateExplanation& RateExplanationDialog::shown() const {
    // Index 1 exists only when a period rate was given, so the optional is dereferenced only when
    // it holds a value.
    return m_ui->kindBox->currentIndex() == 1 ? *m_periodRate : m_startRate;
}

void RateExplanationDialog::showExplanation() {
    const RateExplanation& e = shown();
    // When the entry has no balance the summary is left empty and only the table and reason text
    // explain it.
    m_ui->summaryLabel->setText(e.reason == RateExplanation::Reason::NoBalance ? QString() : summary(e));
    QTableWidget* table = m_ui->flowTable;
    const QStringList headers = e.headers();
    const std::vector<QStringList> rows = e.tableRows();
    // clear() drops both the items and the header labels, so the column count and headers are set
    // again for the newly shown explanation.
    table->clear();
    table->setColumnCount(int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        // Rows past the last flow are the totals that tableRows() appends and are drawn bold; with
        // 3 flows and 4 rows, row 3 is bold.
        const bool total = r >= int(e.flows.size());
        for (int c = 0; c < int(headers.size()); ++c) {
            auto* item = new QTableWidgetItem(rows[std::size_t(r)][c]);
            item->setTextAlignment(c >= 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            if (total) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            table->setItem(r, c, item);
        }
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    const QString reason = e.reasonText();
    // A reason the rate could not be computed takes precedence; the stale text shows only when
    // there is no reason.
    m_ui->reasonLabel->setText(reason.isEmpty() ? e.staleText() : reason);
}

void RateExplanationDialog::copyTable() { QGuiApplication::clipboard()->setText(shown().tabSeparated()); }
