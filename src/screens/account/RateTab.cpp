/*
 * Rate grid for the current account. It loads the account's rate rows into a row model and shows
 * the total investment. It searches the comments and passes a row's check-mark change to
 * RateChecks. The second radio button limits the rows to checked ones and hides the flag column.
 * Search keeps its place across clicks until the text changes or nothing further matches.
 */
#include "RateTab.h"

#include "GridLayout.h"
#include "KeyFilter.h"
#include "RateChecks.h"
#include "platform/AppContext.h"
#include "platform/DisplayFormats.h"
#include "screens/BusyIndicator.h"
#include "ui_RateTab.h"

#include <QScrollBar>

namespace {

constexpr int FlagColumn = 0;
constexpr int CommentColumn = 6;

} // namespace

RateTab::RateTab(AppContext& context, QStatusBar* status, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::RateTab>()), m_context(context), m_status(status),
      m_model(AccountRowsModel::Kind::Rates) {
    m_ui->setupUi(this);
    m_ui->VSFGRate->setModel(&m_model);
    filterCommentBox(m_ui->txtRateCmnt);
    // toggled fires for the button turning off as well as the one turning on, so reloading only on
    // "on" gives one load per switch.
    connect(m_ui->optItems0, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            load();
    });
    connect(m_ui->optItems1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            load();
    });
    connect(m_ui->cmdSrch, &QPushButton::clicked, this, &RateTab::search);
    // Any edit of the search text makes the next search start again from the first row.
    connect(m_ui->txtRateCmnt, &QLineEdit::textChanged, this, [this] { m_searchAgain = false; });
    connect(m_ui->txtRateCmnt, &QLineEdit::returnPressed, m_ui->cmdSrch, &QPushButton::click);
    connect(&m_model, &AccountRowsModel::checkToggled, this, &RateTab::setCheckMark);
}

RateTab::~RateTab() = default;

void RateTab::load() {
    Database& db = *m_context.AppDatabase;
    m_ui->txtTtlInvstmnt->setText(totalText(RateChecks::TotalInvestment(db, m_context.CurrentAcctKey)));
    const bool checkedOnly = m_ui->optItems1->isChecked();
    m_model.load(db, m_context.CurrentAcctKey, checkedOnly);
    layoutGrid(m_ui->VSFGRate, {275, 1200, 1200, 1200, 1200, 1000, 10000});
    m_ui->VSFGRate->setColumnHidden(FlagColumn, checkedOnly);
    m_ui->cmdSrch->setDefault(true);
}

void RateTab::search() {
    const QString text = m_ui->txtRateCmnt->text();
    if (text.trimmed().isEmpty())
        return;
    // A repeated search starts below the current row: a match on row 4 makes the next click scan
    // from row 5.
    const int from = m_searchAgain ? m_ui->VSFGRate->currentIndex().row() + 1 : 0;
    for (int row = from; row < m_model.rowCount(); ++row) {
        if (RateChecks::CommentMatches(m_model.row(row).cmnt, text)) {
            m_ui->VSFGRate->setCurrentIndex(m_model.index(row, CommentColumn));
            m_searchAgain = true;
            return;
        }
    }
    // After no further match, the next click scans from the top again.
    m_searchAgain = false;
}

void RateTab::setCheckMark(int row, bool checked) {
    const AccountRowsModel::Row entry = m_model.row(row);
    // The scroll offset is saved so it can be restored once the model has been reloaded below.
    const int top = m_ui->VSFGRate->verticalScrollBar()->value();
    try {
        BusyIndicator busy(m_status);
        RateChecks::SetCheckMark(*m_context.AppDatabase, m_context.log, entry.date, entry.blnce, entry.prncpl,
                                 checked ? clsRate::JustChecked : clsRate::JustUnchecked,
                                 m_context.CurrentAcctKey, busy.callback());
    } catch (const DbError& error) {
        // A database error is shown, but the grid is still reloaded afterwards, so it reflects
        // what the database now holds.
        m_context.dialogs.message({Dialogs::Icon::Critical, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                   QStringLiteral("Error: %1").arg(error.code()), error.text()});
    }
    // Re-read without letting the view jump.
    m_model.load(*m_context.AppDatabase, m_context.CurrentAcctKey, m_ui->optItems1->isChecked());
    m_ui->VSFGRate->verticalScrollBar()->setValue(top);
    // The cursor goes back to the flag cell at the same row position in the reloaded model.
    m_ui->VSFGRate->setCurrentIndex(m_model.index(row, FlagColumn));
}
