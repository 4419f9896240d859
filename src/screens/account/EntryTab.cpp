/*
 * Shows one account's entries in a grid backed by an AccountRowsModel, with boxes below it that
 * mirror the current row. Row changes feed the boxes only in Browse mode, so typed values survive
 * while adding or editing. SetEntryMode locks the grid and navigation until Save or Cancel.
 * Saving, deleting and refreshing each build a short-lived EntryEditor on the shared database,
 * then reload the model.
 */
#include "EntryTab.h"

#include "GridLayout.h"
#include "KeyFilter.h"
#include "app/ErrorLog.h"
#include "platform/AppContext.h"
#include "platform/Dates.h"
#include "platform/DisplayFormats.h"
#include "screens/BusyIndicator.h"
#include "screens/EditingLook.h"
#include "ui_EntryTab.h"

#include <QCalendarWidget>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStatusBar>

EntryTab::EntryTab(AppContext& context, QStatusBar* status, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::EntryTab>()), m_context(context), m_status(status),
      m_model(AccountRowsModel::Kind::Entries), m_calendar(new QCalendarWidget(this)) {
    m_ui->setupUi(this);
    m_ui->vsFGEntry->setModel(&m_model);
    layoutGrid(m_ui->vsFGEntry, {1200, 1200, 1200, 1000, 10000});
    filterAmountBox(m_ui->txtPrncpl, 2);
    filterAmountBox(m_ui->txtBlnce, 2);
    filterCommentBox(m_ui->txtCmnt);

    m_calendar->setObjectName(QStringLiteral("ctDt"));
    // As a popup, the calendar is its own window that closes when the user clicks outside it.
    m_calendar->setWindowFlags(Qt::Popup);
    m_calendar->hide();
    // A click, a double-click or Enter on a day all take that date.
    connect(m_calendar, &QCalendarWidget::clicked, this, &EntryTab::setDate);
    connect(m_calendar, &QCalendarWidget::activated, this, &EntryTab::setDate);

    connect(m_ui->cmdAdd, &QPushButton::clicked, this, &EntryTab::add);
    connect(m_ui->cmdEdit, &QPushButton::clicked, this, &EntryTab::edit);
    connect(m_ui->cmdSave, &QPushButton::clicked, this, &EntryTab::SaveEntry);
    // CancelEntry must come first. SyncEntryPosition does nothing until the mode is Browse again,
    // and it then replaces the "Add New Record" or "Edit Record" label with the position.
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, [this] {
        CancelEntry();
        SyncEntryPosition();
    });
    connect(m_ui->cmdDel, &QPushButton::clicked, this, &EntryTab::deleteSelected);
    connect(m_ui->cmdDt, &QToolButton::clicked, this, &EntryTab::toggleCalendar);
    connect(m_ui->cmdRefresh, &QPushButton::clicked, this, &EntryTab::refreshRequested);
    // Enter in a box saves only while adding or editing.
    for (QLineEdit* box : {m_ui->txtPrncpl, m_ui->txtBlnce, m_ui->txtCmnt})
        connect(box, &QLineEdit::returnPressed, this, [this] {
            if (m_mode != Mode::Browse)
                SaveEntry();
        });
    for (QLineEdit* box : {m_ui->txtPrncpl, m_ui->txtBlnce, m_ui->txtCmnt})
        box->installEventFilter(this);

    connect(m_ui->cmdFirst, &QToolButton::clicked, this, [this] { moveTo(0); });
    connect(m_ui->cmdLast, &QToolButton::clicked, this, [this] { moveTo(m_model.rowCount() - 1); });
    // With no current row, Previous and Next both aim at row 0. On an empty model, moveTo drops
    // whatever row results.
    connect(m_ui->cmdPrevious, &QToolButton::clicked, this,
            [this] { moveTo(std::max(0, m_ui->vsFGEntry->currentIndex().row() - 1)); });
    connect(m_ui->cmdNext, &QToolButton::clicked, this, [this] {
        moveTo(std::min(m_model.rowCount() - 1, m_ui->vsFGEntry->currentIndex().row() + 1));
    });
    // Every change of current row, whether by mouse, keys or the navigation buttons, refreshes the
    // position label and the boxes.
    connect(m_ui->vsFGEntry->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &EntryTab::SyncEntryPosition);
    SetEntryMode(Mode::Browse);
}

EntryTab::~EntryTab() = default;

void EntryTab::status(const QString& text) { m_status->showMessage(text); }

void EntryTab::LoadEntries() {
    m_model.load(*m_context.AppDatabase, m_context.CurrentAcctKey);
    // The model reset replaced the selection model's rows; keep following it.
    const bool hasEntries = m_model.rowCount() > 0;
    // The first entry is chosen; with no entries the boxes are cleared instead.
    if (hasEntries)
        moveTo(0);
    else
        ShowCurrentEntry();
    // This rewrites the position label, e.g. "1 of 12", but only in Browse mode; SaveEntry returns
    // to Browse before it reloads.
    SyncEntryPosition();
    emit loaded(hasEntries);
}

// Rows outside the model are ignored, so callers may pass -1 or a stale row number.
void EntryTab::moveTo(int row) {
    if (row < 0 || row >= m_model.rowCount())
        return;
    m_ui->vsFGEntry->setCurrentIndex(m_model.index(row, 0));
    m_ui->vsFGEntry->selectRow(row);
}

void EntryTab::selectDate(const QDate& date) { moveTo(m_model.rowOf(date)); }

// Row 2 of 12 shows "3 of 12"; no current row clears the label.
void EntryTab::SyncEntryPosition() {
    if (m_mode != Mode::Browse)
        return;
    const int row = m_ui->vsFGEntry->currentIndex().row();
    m_ui->lblPosition->setText(row >= 0 ? QStringLiteral("%1 of %2").arg(row + 1).arg(m_model.rowCount())
                                        : QString());
    ShowCurrentEntry();
}

void EntryTab::ShowCurrentEntry() {
    const int row = m_ui->vsFGEntry->currentIndex().row();
    if (row < 0) {
        for (QLineEdit* box : {m_ui->txtDT, m_ui->txtPrncpl, m_ui->txtBlnce, m_ui->txtCmnt})
            box->clear();
        return;
    }
    // m_date takes the entry's date, and an Edit saves under it, since the calendar button is
    // enabled only when adding.
    const AccountRowsModel::Row& entry = m_model.row(row);
    m_date = entry.date;
    m_ui->txtDT->setText(shortDateText(entry.date));
    m_ui->txtPrncpl->setText(entry.prncpl ? entry.prncpl->toPlainString() : QString());
    m_ui->txtBlnce->setText(entry.blnce ? entry.blnce->toPlainString() : QString());
    m_ui->txtCmnt->setText(entry.cmnt);
}

// Browse refills the boxes from the current row, dropping anything typed. AddNew clears them and
// dates the entry today, while Edit keeps what is shown. The grid and commands are disabled while
// editing, so the row cannot change under the boxes.
void EntryTab::SetEntryMode(Mode mode) {
    m_mode = mode;
    const bool editing = mode != Mode::Browse;
    if (!editing) {
        ShowCurrentEntry();
        m_ui->fmRate->setTitle(QStringLiteral("Browse Item:"));
    } else if (mode == Mode::AddNew) {
        for (QLineEdit* box : {m_ui->txtPrncpl, m_ui->txtBlnce, m_ui->txtCmnt})
            box->clear();
        m_ui->fmRate->setTitle(QStringLiteral("Add New Item Here:"));
        setDate(m_context.today());
    } else {
        m_ui->fmRate->setTitle(QStringLiteral("Edit Item Here:"));
    }
    m_ui->cmdAdd->setEnabled(!editing);
    m_ui->cmdEdit->setEnabled(!editing);
    m_ui->cmdDel->setEnabled(!editing);
    m_ui->cmdRefresh->setEnabled(!editing);
    m_ui->cmdSave->setEnabled(editing);
    m_ui->cmdCancel->setEnabled(editing);
    m_ui->cmdDt->setEnabled(mode == Mode::AddNew);
    m_ui->dcEntry->setEnabled(!editing);
    m_ui->vsFGEntry->setEnabled(!editing);
    for (QLineEdit* box : {m_ui->txtPrncpl, m_ui->txtBlnce, m_ui->txtCmnt})
        unlockBox(box, editing);
    // The date box gets the normal entry background only when adding; it takes the button colour
    // when its date is fixed.
    QPalette datePalette = m_ui->txtDT->palette();
    datePalette.setColor(QPalette::Base, mode == Mode::AddNew ? QPalette().color(QPalette::Base)
                                                              : QPalette().color(QPalette::Button));
    m_ui->txtDT->setPalette(datePalette);
    emphasize(m_ui->fmRate, editing);
    emphasize(m_ui->lblDt, mode == Mode::AddNew);
    for (QWidget* label : {m_ui->lblPrncpl, m_ui->lblBlnce, m_ui->lblCmnt})
        emphasize(label, editing);
    // The default button makes Enter mean Save while editing and Add while browsing.
    if (editing) {
        m_ui->cmdSave->setDefault(true);
        m_ui->txtPrncpl->setFocus();
    } else {
        m_ui->cmdAdd->setDefault(true);
    }
}

void EntryTab::add() {
    SetEntryMode(Mode::AddNew);
    m_ui->lblPosition->setText(QStringLiteral("Add New Record"));
    status(QStringLiteral("Add date, investment, balance, comments and click on Save or Cancel."));
}

void EntryTab::edit() {
    if (m_model.rowCount() == 0)
        return;
    SetEntryMode(Mode::Edit);
    m_ui->lblPosition->setText(QStringLiteral("Edit Record"));
    status(QStringLiteral("Edit investment, balance, or comments and click on Save or Cancel."));
}

void EntryTab::CancelEntry() {
    SetEntryMode(Mode::Browse);
    m_calendar->hide();
    status(QStringLiteral("The transaction has been canceled."));
}

void EntryTab::SaveEntry() {
    // The date comes from m_date, set by the calendar or the shown row, not from the date box
    // text.
    EntryEditor::Input input{m_date, m_ui->txtPrncpl->text(), m_ui->txtBlnce->text(), m_ui->txtCmnt->text()};
    Mode mode = m_mode;
    BusyIndicator busy(m_status);
    EntryEditor editor(*m_context.AppDatabase, m_context.log, m_context.dialogs, busy.callback());
    // busy stays alive until SaveEntry returns, so its callback outlives the editor's work.
    const EntryEditor::Outcome outcome = editor.SaveEntry(m_context.CurrentAcctKey, mode, input);
    m_ui->txtPrncpl->setText(input.investment);
    switch (outcome) {
    case EntryEditor::Outcome::Cancelled:
        CancelEntry();
        break;
    case EntryEditor::Outcome::AmountsMissing:
        // Keeps the mode read before the call, leaving the typed boxes and buttons in place so the
        // user can complete the amounts.
        m_mode = mode;
        break;
    case EntryEditor::Outcome::Saved:
        SetEntryMode(Mode::Browse);
        LoadEntries();
        selectDate(input.date);
        status(QStringLiteral("The record has been saved."));
        break;
    case EntryEditor::Outcome::Failed:
        SetEntryMode(Mode::Browse);
        LoadEntries();
        break;
    }
}

void EntryTab::deleteSelected() {
    if (m_model.rowCount() == 0)
        return;
    // Entries are passed to the editor by date, one per selected row.
    QList<QDate> dates;
    const QModelIndexList rows = m_ui->vsFGEntry->selectionModel()->selectedRows();
    for (const QModelIndex& row : rows)
        dates.append(m_model.row(row.row()).date);
    if (dates.isEmpty())
        return;
    BusyIndicator busy(m_status);
    EntryEditor editor(*m_context.AppDatabase, m_context.log, m_context.dialogs, busy.callback());
    const int deleted = editor.DeleteEntries(m_context.CurrentAcctKey, dates);
    if (deleted == 0)
        return;
    LoadEntries();
    // Picks the second row when two or more remain, and the first when one remains. With none,
    // min(1, -1) is -1, which moveTo ignores.
    moveTo(std::min(1, m_model.rowCount() - 1));
    status(QStringLiteral("%1 records have been deleted.").arg(deleted));
}

void EntryTab::RefreshRateData() {
    BusyIndicator busy(m_status);
    EntryEditor editor(*m_context.AppDatabase, m_context.log, m_context.dialogs, busy.callback());
    if (editor.RefreshRateData(m_context.CurrentAcctKey))
        status(QStringLiteral("The rate data for this account has beed refreshed!"));
    // The row number is kept across the reload. If it now lies past the end, moveTo ignores it and
    // the first row stays.
    const int row = m_ui->vsFGEntry->currentIndex().row();
    LoadEntries();
    moveTo(row);
}

void EntryTab::toggleCalendar() {
    if (m_calendar->isVisible()) {
        m_calendar->hide();
        return;
    }
    // The calendar is placed just under the date button; as a popup window it needs screen
    // coordinates, hence mapToGlobal.
    m_calendar->setSelectedDate(m_date.isValid() ? m_date : m_context.today());
    m_calendar->move(m_ui->cmdDt->mapToGlobal(QPoint(0, m_ui->cmdDt->height())));
    m_calendar->show();
}

void EntryTab::setDate(const QDate& date) {
    m_date = date;
    m_ui->txtDT->setText(shortDateText(date));
    m_calendar->hide();
}

bool EntryTab::eventFilter(QObject* watched, QEvent* event) {
    // Escape in a box drops the entry being typed.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        m_mode != Mode::Browse) {
        // Clicking the button runs the Cancel slot, including the position resync; returning true
        // keeps Escape from reaching the box.
        m_ui->cmdCancel->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
