/*
 * Runs the entry tab as a state machine over the Browse, AddNew and Edit modes. While browsing,
 * the boxes and the position label follow the grid's current row. Add and Edit call setMode, which
 * locks navigation and unlocks the boxes. Save, Cancel, Enter, Escape or settleTyping end the
 * typing. Each write builds its own EntryEditor with a busy indicator on the status bar, and a
 * successful write reloads the model and reselects a row. Status messages remember the row they
 * were shown for, so browsing to another row clears them.
 */
#include "EntryTab.h"

#include "core/money/Dates.h"
#include "core/money/DisplayFormats.h"
#include "core/money/TypedNumbers.h"
#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "core/program/ErrorLog.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/DatePopup.h"
#include "gui/widgets/EditingLook.h"
#include "gui/widgets/GridLayout.h"
#include "gui/widgets/KeyFilter.h"
#include "ui_EntryTab.h"

#include <QCalendarWidget>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QShortcut>
#include <QStatusBar>

EntryTab::EntryTab(AppContext& context, QStatusBar* status, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::EntryTab>()), m_context(context), m_status(status),
      m_model(AccountRowsModel::Kind::Entries), m_calendar(makeDatePopup(this)) {
    m_ui->setupUi(this);
    m_ui->entryGrid->setModel(&m_model);
    // Model read failures go to the status bar rather than a dialog.
    connect(&m_model, &AccountRowsModel::readFailed, m_status,
            [this](const QString& message) { m_status->showMessage(message); });
    filterCommentBox(m_ui->commentEdit);

    connect(m_calendar, &QCalendarWidget::clicked, this, &EntryTab::setDate);
    connect(m_calendar, &QCalendarWidget::activated, this, &EntryTab::setDate);

    connect(m_ui->addButton, &QPushButton::clicked, this, &EntryTab::add);
    connect(m_ui->editButton, &QPushButton::clicked, this, &EntryTab::edit);
    connect(m_ui->saveButton, &QPushButton::clicked, this, &EntryTab::saveEntry);
    // Ctrl+S saves what is being typed, as everywhere.
    connect(new QShortcut(QKeySequence::Save, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, this, [this] {
                if (m_ui->saveButton->isEnabled())
                    saveEntry();
            });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] {
        cancelEntry();
        // cancelEntry already refilled the boxes; the sync also restores the position label that
        // add and edit replaced.
        syncEntryPosition();
    });
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &EntryTab::deleteSelected);
    // The Delete key alone: the platform's Delete also means Ctrl+D on X11, which opens Account Details.
    connect(new QShortcut(QKeySequence(Qt::Key_Delete), m_ui->entryGrid, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, &EntryTab::deleteSelected);
    connect(m_ui->calendarButton, &QToolButton::clicked, this, &EntryTab::toggleCalendar);
    connect(m_ui->refreshRatesButton, &QPushButton::clicked, this, &EntryTab::refreshRequested);
    // Enter in any box saves only while typing. The event filter handles Escape and the date popup
    // keys.
    for (QLineEdit* box : {m_ui->dateEdit, m_ui->investmentEdit, m_ui->balanceEdit, m_ui->commentEdit}) {
        connect(box, &QLineEdit::returnPressed, this, [this] {
            if (m_mode != Mode::Browse)
                saveEntry();
        });
        box->installEventFilter(this);
    }

    connect(m_ui->firstButton, &QToolButton::clicked, this, [this] { moveTo(0); });
    // moveTo ignores rows outside the model, so with no entries Last (row -1) does nothing.
    connect(m_ui->lastButton, &QToolButton::clicked, this, [this] { moveTo(m_model.rowCount() - 1); });
    connect(m_ui->previousButton, &QToolButton::clicked, this,
            [this] { moveTo(std::max(0, m_ui->entryGrid->currentIndex().row() - 1)); });
    connect(m_ui->nextButton, &QToolButton::clicked, this, [this] {
        moveTo(std::min(m_model.rowCount() - 1, m_ui->entryGrid->currentIndex().row() + 1));
    });
    connect(m_ui->entryGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &EntryTab::syncEntryPosition);
    // Starting in Browse sets every button, box and label to a consistent state.
    setMode(Mode::Browse);
}

EntryTab::~EntryTab() = default;

void EntryTab::status(const QString& text) {
    m_status->showMessage(text);
    // It tells of the entry shown; browsing to another one ends it.
    m_statusText = text;
    // The row is recorded so that syncEntryPosition can drop the message once another row is
    // shown.
    m_statusRow = m_ui->entryGrid->currentIndex().row();
}

void EntryTab::loadEntries() {
    m_model.load(m_context.database, m_context.currentAccountKey);
    fitColumns(m_ui->entryGrid, m_context.paths.windowSettings());
    // The model reset replaced the selection model's rows; keep following it.
    const bool hasEntries = m_model.rowCount() > 0;
    // With entries, the first row is selected. With none, there is no current row, so
    // showCurrentEntry clears the boxes.
    if (hasEntries)
        moveTo(0);
    else
        showCurrentEntry();
    // Called directly so the label and status are refreshed even when no row-change signal fires,
    // as with an empty model.
    syncEntryPosition();
}

void EntryTab::moveTo(int row) {
    if (row < 0 || row >= m_model.rowCount())
        return;
    m_ui->entryGrid->setCurrentIndex(m_model.index(row, 0));
    // The whole row is selected as well, so that deleteSelected finds it through selectedRows.
    m_ui->entryGrid->selectRow(row);
}

// A date with no row maps to a row moveTo ignores.
void EntryTab::selectDate(const QDate& date) { moveTo(m_model.rowOf(date)); }

void EntryTab::syncEntryPosition() {
    // While typing, the boxes hold the user's text and must not be overwritten by the grid's row.
    if (m_mode != Mode::Browse)
        return;
    const int row = m_ui->entryGrid->currentIndex().row();
    // With no current row, row is -1 and the max gives "0 of N".
    m_ui->positionLabel->setText(QStringLiteral("%1 of %2").arg(std::max(row + 1, 0)).arg(m_model.rowCount()));
    // The message is cleared only if it was set for another row and is still showing, so messages
    // set elsewhere stay.
    if (row != m_statusRow && m_status->currentMessage() == m_statusText)
        m_status->clearMessage();
    showCurrentEntry();
}

void EntryTab::showCurrentEntry() {
    const int row = m_ui->entryGrid->currentIndex().row();
    if (row < 0) {
        for (QLineEdit* box : {m_ui->dateEdit, m_ui->investmentEdit, m_ui->balanceEdit, m_ui->commentEdit})
            box->clear();
        return;
    }
    const AccountRowsModel::Row& entry = m_model.row(row);
    // m_date holds the row's date, which saveEntry uses in Edit mode because the date box is
    // read-only there.
    m_date = entry.date;
    m_ui->dateEdit->setText(shortDateText(entry.date));
    // Missing amounts show as empty boxes and present ones with two decimals.
    m_ui->investmentEdit->setText(entry.investment ? numberText(*entry.investment, 2) : QString());
    m_ui->balanceEdit->setText(entry.balance ? numberText(*entry.balance, 2) : QString());
    m_ui->commentEdit->setText(entry.comment);
}

void EntryTab::setMode(Mode mode) {
    m_mode = mode;
    const bool editing = mode != Mode::Browse;
    if (!editing) {
        showCurrentEntry();
        m_ui->entryGroup->setTitle(QStringLiteral("Browse Item:"));
    } else if (mode == Mode::AddNew) {
        for (QLineEdit* box : {m_ui->investmentEdit, m_ui->balanceEdit, m_ui->commentEdit})
            box->clear();
        m_ui->entryGroup->setTitle(QStringLiteral("Add New Item Here:"));
        // setDate also stores today's date in m_date and hides the calendar.
        setDate(m_context.today());
    } else {
        m_ui->entryGroup->setTitle(QStringLiteral("Edit Item Here:"));
    }
    m_ui->addButton->setEnabled(!editing);
    m_ui->editButton->setEnabled(!editing);
    m_ui->deleteButton->setEnabled(!editing);
    m_ui->refreshRatesButton->setEnabled(!editing);
    m_ui->saveButton->setEnabled(editing);
    m_ui->cancelButton->setEnabled(editing);
    m_ui->calendarButton->setEnabled(mode == Mode::AddNew);
    m_ui->navigationBar->setEnabled(!editing);
    m_ui->entryGrid->setEnabled(!editing);
    for (QLineEdit* box : {m_ui->investmentEdit, m_ui->balanceEdit, m_ui->commentEdit})
        unlockBox(box, editing);
    // Only a new entry takes a date; an edited one keeps its own.
    m_ui->dateEdit->setReadOnly(mode != Mode::AddNew);
    m_ui->dateEdit->setFocusPolicy(mode == Mode::AddNew ? Qt::StrongFocus : Qt::NoFocus);
    // The date box takes the normal base colour only when it can be typed in, and the button
    // colour otherwise, so it reads as locked.
    QPalette datePalette = m_ui->dateEdit->palette();
    datePalette.setColor(QPalette::Base, mode == Mode::AddNew ? QPalette().color(QPalette::Base)
                                                              : QPalette().color(QPalette::Button));
    m_ui->dateEdit->setPalette(datePalette);
    emphasize(m_ui->entryGroup, editing);
    emphasize(m_ui->dateLabel, mode == Mode::AddNew);
    for (QWidget* label : {m_ui->investmentLabel, m_ui->balanceLabel, m_ui->commentLabel})
        emphasize(label, editing);
    // The default button follows the mode, so Enter outside the boxes saves while typing and adds
    // while browsing.
    if (editing) {
        m_ui->saveButton->setDefault(true);
        m_ui->investmentEdit->setFocus();
    } else {
        m_ui->addButton->setDefault(true);
    }
}

void EntryTab::add() {
    setMode(Mode::AddNew);
    m_ui->positionLabel->setText(QStringLiteral("Add New Record"));
    status(QStringLiteral("Add date, investment, balance, comments and click on Save or Cancel."));
}

void EntryTab::edit() {
    // Editing needs an entry to edit.
    if (m_model.rowCount() == 0)
        return;
    setMode(Mode::Edit);
    m_ui->positionLabel->setText(QStringLiteral("Edit Record"));
    status(QStringLiteral("Edit investment, balance, or comments and click on Save or Cancel."));
}

void EntryTab::cancelEntry() {
    setMode(Mode::Browse);
    m_calendar->hide();
    status(QStringLiteral("The transaction has been canceled."));
}

void EntryTab::saveEntry() {
    // A new entry's typed date is parsed, and unreadable text becomes an invalid QDate passed on
    // to the editor. An edited entry keeps the row's date.
    const QDate date = m_mode == Mode::AddNew ? dateFromShortText(m_ui->dateEdit->text()).value_or(QDate()) : m_date;
    EntryEditor::Input input{date, m_ui->investmentEdit->text(), m_ui->balanceEdit->text(), m_ui->commentEdit->text()};
    // The mode is captured before the editor runs and restored on KeepTyping, so typing resumes in
    // the same mode.
    Mode mode = m_mode;
    BusyIndicator busy(m_status);
    EntryEditor editor(*m_context.database, m_context.log, m_context.dialogs, busy.callback());
    const EntryEditor::Outcome outcome = editor.saveEntry(m_context.currentAccountKey, mode, input);
    // The investment text is written back from input, so any change the editor made to it appears
    // in the box.
    m_ui->investmentEdit->setText(input.investment);
    switch (outcome) {
    case EntryEditor::Outcome::Cancelled:
    case EntryEditor::Outcome::Failed:
        // Nothing written: the typing goes on with every box as it was.
        status(QStringLiteral("The entry has not been saved."));
        break;
    case EntryEditor::Outcome::KeepTyping:
        m_mode = mode;
        break;
    case EntryEditor::Outcome::Saved:
        setMode(Mode::Browse);
        loadEntries();
        // The model is reloaded first, then the row of the saved date is selected.
        selectDate(input.date);
        status(QStringLiteral("The record has been saved."));
        break;
    }
}

bool EntryTab::settleTyping() {
    if (m_mode == Mode::Browse)
        return true;
    // Cancel is the default answer, so closing the question keeps the typing and returns false.
    switch (m_context.dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNoCancel, Dialogs::Answer::Cancel,
                                       programTitle(),
                                       QStringLiteral("Do you want to save the current transaction?")})) {
    case Dialogs::Answer::Yes:
        saveEntry();
        // True only when the save ended typing, so a failed or kept save stops whatever was
        // waiting on it.
        return m_mode == Mode::Browse;
    case Dialogs::Answer::No:
        cancelEntry();
        return true;
    default:
        return false;
    }
}

void EntryTab::focusEntries() { m_ui->entryGrid->setFocus(); }

void EntryTab::deleteSelected() {
    if (m_model.rowCount() == 0)
        return;
    QList<QDate> dates;
    const QModelIndexList rows = m_ui->entryGrid->selectionModel()->selectedRows();
    // Entries are identified by date, so the selected rows are turned into dates before deleting.
    for (const QModelIndex& row : rows)
        dates.append(m_model.row(row.row()).date);
    if (dates.isEmpty())
        return;
    BusyIndicator busy(m_status);
    EntryEditor editor(*m_context.database, m_context.log, m_context.dialogs, busy.callback());
    const int deleted = editor.deleteEntries(m_context.currentAccountKey, dates);
    // Nothing deleted means nothing is reloaded and no message is shown.
    if (deleted == 0)
        return;
    loadEntries();
    // After reloading, row 1 is selected when at least two rows remain, row 0 when one remains,
    // and nothing when none remain. For example, 5 rows select row 1.
    moveTo(std::min(1, m_model.rowCount() - 1));
    status(deletionDone(deleted));
}

void EntryTab::refreshRates() {
    BusyIndicator busy(m_status);
    EntryEditor editor(*m_context.database, m_context.log, m_context.dialogs, busy.callback());
    if (editor.refreshRates(m_context.currentAccountKey))
        status(QStringLiteral("The rate data for this account has been refreshed."));
    // The row is taken before the reload and selected again afterwards. If it no longer exists,
    // moveTo ignores it. The reload runs even when the refresh failed.
    const int row = m_ui->entryGrid->currentIndex().row();
    loadEntries();
    moveTo(row);
}

void EntryTab::toggleCalendar() {
    toggleDatePopup(m_calendar, m_ui->dateEdit, m_ui->calendarButton, m_context.today());
}

void EntryTab::setDate(const QDate& date) {
    m_date = date;
    m_ui->dateEdit->setText(shortDateText(date));
    m_calendar->hide();
}

bool EntryTab::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses while typing are handled here; everything else passes through.
    if (event->type() != QEvent::KeyPress || m_mode == Mode::Browse)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Escape in a box drops the entry being typed.
    if (key->key() == Qt::Key_Escape) {
        // Clicking the button runs its handler, which cancels the entry and restores the position
        // label.
        m_ui->cancelButton->click();
        return true;
    }
    // The date popup keys work only in the date box of a new entry, the one case where the date
    // can change.
    if (watched == m_ui->dateEdit && m_mode == Mode::AddNew && opensDatePopup(key)) {
        toggleCalendar();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
