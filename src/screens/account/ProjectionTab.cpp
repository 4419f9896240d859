/*
 * Builds a savings projection from the values typed into this tab and shows it in a tree of rows.
 * MakeProjection reads the boxes into a ProjectionForm and lets it check them. It then either
 * names the refused field or runs a clsProjection. Year rows become top-level items with the
 * following rows nested under them, so the Monthly and Yearly options just expand or collapse the
 * tree. load() fills the boxes with the account's defaults through show().
 */
#include "ProjectionTab.h"

#include "KeyFilter.h"
#include "platform/AppContext.h"
#include "platform/DisplayFormats.h"
#include "platform/Program.h"
#include "ui_ProjectionTab.h"

#include <QApplication>
#include <QIntValidator>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QStatusBar>

namespace {

const QColor YearRowColour(192, 255, 255);
constexpr int EmptyRows = 44; // 45 grid rows with the header

// An amount that is missing because it is too large shows as "--".
QString resultText(const clsProjection::Amount& amount) { return amount ? totalText(*amount) : QStringLiteral("--"); }

// Each row gives five cells: label, investment, gain, balance and tax. Year rows are bold on
// YearRowColour, and rows not taxed leave the tax cell blank.
QList<QStandardItem*> rowItems(const clsProjection::Row& row) {
    auto cell = [&row](const QString& text, Qt::Alignment alignment) {
        auto* item = new QStandardItem(text);
        item->setTextAlignment(alignment);
        if (row.yearRow) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            item->setBackground(YearRowColour);
        }
        return item;
    };
    auto amount = [](const clsProjection::Amount& a) { return a ? amountText(a) : QStringLiteral("--"); };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {cell(row.label, Qt::AlignCenter), cell(amount(row.investment), right), cell(amount(row.gain), right),
            cell(amount(row.balance), right), cell(row.taxed ? amount(row.tax) : QString(), right)};
}

// The tax box takes no minus sign at all.
class NoMinus : public QObject {
public:
    using QObject::QObject;

protected:
    // Only a typed minus is stopped, with a beep; every other event goes on to the box.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->text() != QLatin1String("-"))
            return false;
        QApplication::beep();
        return true;
    }
};

} // namespace

ProjectionTab::ProjectionTab(AppContext& context, QStatusBar* status, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ProjectionTab>()), m_context(context), m_status(status),
      m_model(new QStandardItemModel(this)) {
    m_ui->setupUi(this);
    m_ui->VSFGProj->setModel(m_model);
    m_ui->cmbRateCompound->addItems(clsProjection::Compoundings());
    m_ui->cmbRegIntvl->addItems(clsProjection::Intervals());
    // The interval starts unselected, so form() reads an empty interval until the user picks one.
    m_ui->cmbRegIntvl->setCurrentIndex(-1);
    for (int month = 1; month <= 12; ++month)
        m_ui->cmbMnth->addItem(QLocale().monthName(month, QLocale::ShortFormat), month);
    filterAmountBox(m_ui->txtInitialBlnce, 2);
    filterAmountBox(m_ui->txtRegAmt, 2);
    filterAmountBox(m_ui->txtRate, 1);
    m_ui->txtTax->installEventFilter(new NoMinus(m_ui->txtTax));
    filterAmountBox(m_ui->txtTax, 1);
    m_ui->txtYear->setValidator(new QIntValidator(0, 9999, m_ui->txtYear));
    m_ui->txtCurDt->setValidator(new QIntValidator(1, 9999, m_ui->txtCurDt));
    m_ui->cmdProjection->setDefault(true);

    connect(m_ui->cmdProjection, &QPushButton::clicked, this, &ProjectionTab::MakeProjection);
    // When checked, the year rows are expanded to show their nested rows; otherwise only the
    // top-level rows stay visible.
    connect(m_ui->OptMthYr0, &QRadioButton::toggled, this, [this](bool monthly) {
        if (monthly)
            m_ui->VSFGProj->expandAll();
        else
            m_ui->VSFGProj->collapseAll();
    });
    connect(m_ui->cmdYearUp, &QToolButton::clicked, this, [this] { changeYear(1); });
    connect(m_ui->cmdYearDown, &QToolButton::clicked, this, [this] { changeYear(-1); });
    FormatProjectionGrid();
}

ProjectionTab::~ProjectionTab() = default;

void ProjectionTab::FormatProjectionGrid() {
    // clear() also drops the header labels, so they are set again each time.
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Total Investment"),
                                        QStringLiteral("Total Gain"), QStringLiteral("Balance"),
                                        QStringLiteral("Tax")});
    m_model->setRowCount(EmptyRows);
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_ui->VSFGProj->setColumnWidth(column, 1500 / 15);
}

void ProjectionTab::load() {
    FormatProjectionGrid();
    // The grid is blanked first, then the boxes get the defaults for the current account and
    // today's date.
    show(ProjectionForm::defaults(*m_context.AppDatabase, m_context.CurrentAcctKey, m_context.today()));
}

ProjectionForm ProjectionTab::form() const {
    ProjectionForm f;
    f.startBalance = m_ui->txtInitialBlnce->text();
    f.years = m_ui->txtYear->text();
    f.rate = m_ui->txtRate->text();
    f.compounding = m_ui->cmbRateCompound->currentText();
    f.tax = m_ui->txtTax->text();
    f.interval = m_ui->cmbRegIntvl->currentText();
    f.amount = m_ui->txtRegAmt->text();
    f.month = m_ui->cmbMnth->currentData().toInt();
    f.year = m_ui->txtCurDt->text();
    return f;
}

void ProjectionTab::show(const ProjectionForm& f) {
    m_ui->txtInitialBlnce->setText(f.startBalance);
    m_ui->txtYear->setText(f.years);
    m_ui->txtRate->setText(f.rate);
    m_ui->txtTax->setText(f.tax);
    m_ui->txtRegAmt->setText(f.amount);
    m_ui->cmbMnth->setCurrentIndex(f.month - 1);
    m_ui->txtCurDt->setText(f.year);
}

void ProjectionTab::changeYear(int by) {
    bool ok = false;
    const int year = m_ui->txtCurDt->text().toInt(&ok);
    // A start year that is not a number is left as it is; e.g. 9999 + 1 stays 9999.
    if (ok)
        m_ui->txtCurDt->setText(QString::number(std::clamp(year + by, 1, 9999)));
}

void ProjectionTab::MakeProjection() {
    // The monthly option is set first, matching the expandAll further down.
    m_ui->OptMthYr0->setChecked(true);
    ProjectionForm f = form();
    const ProjectionForm::Check check = f.check();
    // The form is written back to the boxes after check(), before any refusal is shown.
    show(f);
    if (check.refused != ProjectionForm::Refused::Nothing) {
        m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                   ProgramTitle(), check.message});
        (check.refused == ProjectionForm::Refused::Rate ? m_ui->txtRate : m_ui->txtYear)->setFocus();
        return;
    }
    clsProjection projection = f.projection();
    m_status->showMessage(QString());
    const std::vector<clsProjection::Row> rows = projection.MakeProjection();
    FormatProjectionGrid();
    // FormatProjectionGrid restores headers and widths; the 44 blank rows it adds are then
    // removed.
    m_model->setRowCount(0);
    QStandardItem* year = nullptr;
    for (const clsProjection::Row& row : rows) {
        const QList<QStandardItem*> items = rowItems(row);
        // A year row opens a new top-level group and other rows nest under the latest one. A row
        // before any year row becomes a top-level parent itself.
        if (row.yearRow || !year) {
            m_model->appendRow(items);
            year = items.first();
        } else {
            year->appendRow(items);
        }
    }
    m_ui->VSFGProj->expandAll();
    m_ui->txtFinalBlnce->setText(resultText(projection.FinalBalance()));
    m_ui->txtMnyIn->setText(resultText(projection.TotalInvestment()));
    m_ui->txtMnyGain->setText(resultText(projection.TotalGain()));
    if (!projection.FinalBalance() || !projection.TotalInvestment() || !projection.TotalGain())
        m_status->showMessage(QStringLiteral("Some amounts are too large to be handled, it will appear as '--'"));
}
