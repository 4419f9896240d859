/*
 * A window for the detail items of the current account, with a grid listing them and a form below
 * it that browses, adds or edits one item. The window is in one of three modes. In Browse, moving
 * the grid's current row fills the form. In AddNew and Edit, the grid and the navigation buttons
 * are disabled and the form keeps what is typed until Save or Cancel. Saving, deleting and ticking
 * tasks all go through m_items, and each is followed by load(), which rebuilds both m_list and the
 * model in the same order, so a grid row number is also an index into m_list. The recurrence
 * dialog can supply a list of dates, and an add then saves one item per date.
 */
#include "AccountDetailsWindow.h"

#include "RecurrenceDialog.h"
#include "core/currency/Currencies.h"
#include "core/money/Dates.h"
#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "gui/widgets/DatePopup.h"
#include "gui/widgets/EditingLook.h"
#include "gui/widgets/GridLayout.h"
#include "gui/widgets/KeyFilter.h"
#include "ui_AccountDetailsWindow.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QStandardItemModel>

namespace {

// AccountKey and ItemKey are hidden; Name is the column that moveTo makes current.
enum Column { AccountKey, ItemKey, Name, Reminder, Done, Description };
QStandardItem* cell(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

} // namespace

AccountDetailsWindow::AccountDetailsWindow(AppContext& context, const QString& accountCaption, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::AccountDetailsWindow>()), m_context(context),
      m_items(*context.database, context.dialogs, context.log, context.currentAccountKey), m_model(new QStandardItemModel(this)),
      m_calendar(makeDatePopup(this)) {
    m_ui->setupUi(this);
    m_accountName = accountCaption;
    setWindowTitle(QStringLiteral("Account Detail Info: ") + accountCaption);
    m_ui->itemGrid->setModel(m_model);
    // The date list only appears once the recurrence dialog asks for it; until then the single
    // date box is shown.
    m_ui->dateListBox->hide();
    filterCommentBox(m_ui->itemNameEdit);
    m_ui->descriptionEdit->installEventFilter(new KeyFilter(m_ui->descriptionEdit));
    // The window filters the date box's keys, so that eventFilter can open the calendar from the
    // keyboard.
    m_ui->dateEdit->installEventFilter(this);
    // Picking a date by click or by Enter both go through setDate, which also hides the calendar.
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate d) { setDate(d); });
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate d) { setDate(d); });

    for (const QString& code : Currencies(*context.database).currencyCodes())
        m_ui->currencyBox->addItem(code);
    // The box starts on the account's own currency; if that code is not among the codes listed,
    // findText gives -1 and nothing is selected.
    m_ui->currencyBox->setCurrentIndex(
        m_ui->currencyBox->findText(Currencies(*context.database).accountCurrency(context.currentAccountKey)));

    connect(m_ui->addButton, &QPushButton::clicked, this, &AccountDetailsWindow::add);
    connect(m_ui->editButton, &QPushButton::clicked, this, &AccountDetailsWindow::edit);
    connect(m_ui->saveButton, &QPushButton::clicked, this, &AccountDetailsWindow::saveItem);
    // Ctrl+S saves only when Save is enabled, which is only in the AddNew and Edit modes.
    connect(new QShortcut(QKeySequence::Save, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut),
            &QShortcut::activated, this, [this] {
                if (m_ui->saveButton->isEnabled())
                    saveItem();
            });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &AccountDetailsWindow::endEdit);
    connect(m_ui->deleteButton, &QPushButton::clicked, this, &AccountDetailsWindow::deleteSelected);
    // The Delete key alone: the platform's Delete also means Ctrl+D on X11, which opens Account Details.
    connect(new QShortcut(QKeySequence(Qt::Key_Delete), m_ui->itemGrid, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, &AccountDetailsWindow::deleteSelected);
    connect(m_ui->calendarButton, &QToolButton::clicked, this, &AccountDetailsWindow::toggleCalendar);
    // A new dialog is built for each click and is destroyed when exec returns, because the
    // unique_ptr goes out of scope.
    connect(m_ui->recurrenceButton, &QToolButton::clicked, this, [this] {
        recurrenceDialog()->exec();
    });
    connect(m_ui->firstButton, &QToolButton::clicked, this, [this] { moveTo(0); });
    // With no rows, the target is -1, which moveTo ignores.
    connect(m_ui->lastButton, &QToolButton::clicked, this, [this] { moveTo(m_model->rowCount() - 1); });
    // The first row stays on row 0, and with no current row (-1) the target becomes 0.
    connect(m_ui->previousButton, &QToolButton::clicked, this,
            [this] { moveTo(std::max(0, m_ui->itemGrid->currentIndex().row() - 1)); });
    connect(m_ui->nextButton, &QToolButton::clicked, this, [this] {
        // The last row stays where it is; with no rows, min gives -1, which moveTo ignores.
        moveTo(std::min(m_model->rowCount() - 1, m_ui->itemGrid->currentIndex().row() + 1));
    });
    // Only ticks in the Done column count, and none made while load() fills the grid.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!m_loading && item->column() == Done)
            taskToggled(item->row(), item->checkState() == Qt::Checked);
    });
    connect(m_ui->itemGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &AccountDetailsWindow::syncCurrentItem);
    load();
    setMode(Mode::Browse);
    if (m_model->rowCount() > 0)
        moveTo(0);
}

AccountDetailsWindow::~AccountDetailsWindow() = default;

void AccountDetailsWindow::status(const QString& text) {
    m_ui->statusBar->showMessage(text);
    // It tells of the item shown; browsing to another one ends it.
    m_statusText = text;
    // The row is kept with the text so that syncCurrentItem can clear this message once another
    // row becomes current.
    m_statusRow = m_ui->itemGrid->currentIndex().row();
}

void AccountDetailsWindow::load() {
    m_loading = true;
    // m_list and the model rows are built in the same order; showItem, edit, deleteSelected and
    // taskToggled all index m_list by grid row.
    m_list = m_items.load();
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QString(), QStringLiteral("acct_dtl_key"), QStringLiteral("Detail Name"),
                                        QStringLiteral("Remind Date"), QStringLiteral("✓"), QStringLiteral("Description")});
    for (const DetailItems::Item& item : m_list) {
        auto* done = cell(QString());
        // Only items with a task value get a checkbox: a stored -1 shows it ticked and any other
        // value shows it clear. Items without a task value have an empty cell.
        if (item.taskComplete) {
            done->setCheckable(true);
            done->setCheckState(*item.taskComplete == -1 ? Qt::Checked : Qt::Unchecked);
        }
        m_model->appendRow({cell(QString::number(m_context.currentAccountKey)), cell(QString::number(item.key)),
                            cell(item.name), cell(item.reminder ? shortDateText(*item.reminder) : QString()), done,
                            cell(item.description)});
    }
    QTableView* grid = m_ui->itemGrid;
    grid->setColumnHidden(AccountKey, true);
    grid->setColumnHidden(ItemKey, true);
    fitColumns(grid, m_context.paths.windowSettings());
    m_loading = false;
    if (m_model->rowCount() == 0)
        syncCurrentItem(); // no row to change to: the counter says "0 of 0"
}

void AccountDetailsWindow::moveTo(int row) {
    // Rows out of range are ignored; the callers rely on this when the grid is empty.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The hidden columns cannot take the current index, so the visible Name column is used.
    m_ui->itemGrid->setCurrentIndex(m_model->index(row, Name));
    m_ui->itemGrid->selectRow(row);
}

void AccountDetailsWindow::syncCurrentItem() {
    // Outside Browse, the form keeps what is being typed and the counter keeps its Add or Edit
    // text.
    if (m_mode != Mode::Browse)
        return;
    const int row = m_ui->itemGrid->currentIndex().row();
    // With no current row, row is -1 and the counter shows "0 of N".
    m_ui->positionLabel->setText(QStringLiteral("%1 of %2").arg(std::max(row + 1, 0)).arg(m_model->rowCount()));
    // A message is cleared only if it is still the one set for another row; newer messages stay.
    if (row != m_statusRow && m_ui->statusBar->currentMessage() == m_statusText)
        m_ui->statusBar->clearMessage();
    showItem(row >= 0);
}

void AccountDetailsWindow::showItem(bool show) {
    const int row = m_ui->itemGrid->currentIndex().row();
    if (!show || row < 0) {
        setDate(std::nullopt);
        m_ui->itemNameEdit->clear();
        m_ui->descriptionEdit->clear();
        return;
    }
    // Valid only while m_list matches the model rows, which load() keeps true.
    const DetailItems::Item& item = m_list[std::size_t(row)];
    setDate(item.reminder);
    m_ui->itemNameEdit->setText(item.name);
    m_ui->descriptionEdit->setPlainText(item.description);
}

void AccountDetailsWindow::setMode(Mode mode) {
    m_mode = mode;
    // Every control below is set from the mode, so any mode can follow any other.
    const bool editing = mode != Mode::Browse;
    m_ui->addButton->setEnabled(!editing);
    m_ui->editButton->setEnabled(!editing);
    m_ui->deleteButton->setEnabled(!editing);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->saveButton), static_cast<QWidget*>(m_ui->cancelButton),
                       static_cast<QWidget*>(m_ui->calendarButton)})
        w->setEnabled(editing);
    // A recurrence adds new items; an edited item keeps its one date.
    m_ui->recurrenceButton->setEnabled(mode == Mode::AddNew);
    m_ui->recurrenceButton->setToolTip(mode == Mode::Edit ? QStringLiteral("Recurrence is for new items only")
                                                          : QStringLiteral("Recurrence"));
    for (QWidget* box : {static_cast<QWidget*>(m_ui->itemNameEdit), static_cast<QWidget*>(m_ui->descriptionEdit),
                         static_cast<QWidget*>(m_ui->dateEdit)})
        unlockBox(box, editing);
    m_ui->navigationBar->setEnabled(!editing);
    // The grid is disabled while editing, so the current row, and with it m_itemKey, cannot change
    // in the middle of an edit.
    m_ui->itemGrid->setEnabled(!editing);
    m_ui->itemGroup->setTitle(mode == Mode::Browse   ? QStringLiteral("Browse Item:")
                              : mode == Mode::AddNew ? QStringLiteral("Add New Item Here:")
                                                     : QStringLiteral("Edit Item Here:"));
    emphasize(m_ui->itemGroup, editing);
    emphasize(m_ui->itemNameLabel, editing);
    emphasize(m_ui->descriptionLabel, editing);
    // The date box is only stressed when adding, because only then can the recurrence button fill
    // it with several dates.
    emphasize(m_ui->dateLabel, mode == Mode::AddNew);
    if (mode == Mode::AddNew) {
        setDate(std::nullopt);
        m_ui->itemNameEdit->clear();
        m_ui->descriptionEdit->clear();
    }
    (editing ? m_ui->saveButton : m_ui->addButton)->setDefault(true);
    // Returning to Browse puts the current row's stored values back, dropping anything typed.
    if (!editing)
        showItem(true);
}

void AccountDetailsWindow::add() {
    showDateList(false);
    setMode(Mode::AddNew);
    // This is set after setMode, because in Browse syncCurrentItem would otherwise show the row
    // counter here.
    m_ui->positionLabel->setText(QStringLiteral("Add New Record"));
    status(QStringLiteral("Add a Name to Detail, date and detailed description and then click on Save or Cancel."));
    m_ui->itemNameEdit->setFocus();
}

void AccountDetailsWindow::edit() {
    const int row = m_ui->itemGrid->currentIndex().row();
    if (row < 0)
        return;
    // The key of the item being edited; saveItem passes it to m_items in Edit mode.
    m_itemKey = m_list[std::size_t(row)].key;
    setMode(Mode::Edit);
    m_ui->positionLabel->setText(QStringLiteral("Edit Record"));
}

void AccountDetailsWindow::saveItem() {
    DetailItems::Input input{m_ui->itemNameEdit->text(), m_ui->descriptionEdit->toPlainText(), std::nullopt, std::nullopt};
    // The recurrence dates are used only when adding with the date list shown. Otherwise the typed
    // date is used, and an empty box saves no date.
    if (m_mode == Mode::AddNew && m_ui->dateListBox->isVisible()) {
        input.dates = m_dates;
    } else if (const QString typed = m_ui->dateEdit->text().trimmed(); !typed.isEmpty()) {
        // Text that cannot be read as a date stops the save, and the form stays as it is, with
        // focus back on the date.
        input.date = dateFromShortText(typed);
        if (!input.date) {
            m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                       programTitle(), DateRefusal});
            m_ui->dateEdit->setFocus();
            return;
        }
    }
    const DetailItems::Outcome outcome =
        m_items.saveItem(m_mode == Mode::Edit ? DetailItems::Mode::Edit : DetailItems::Mode::AddNew, input, m_itemKey);
    // When the name is already taken, it is selected so that retyping replaces it.
    if (outcome == DetailItems::Outcome::NameTaken) {
        m_ui->itemNameEdit->selectAll();
        m_ui->itemNameEdit->setFocus();
    }
    if (outcome != DetailItems::Outcome::Saved)
        return; // the user was told; what was typed stays
    showDateList(false);
    // Browse is set before load(), because load() and the row changes it causes call
    // syncCurrentItem, which does nothing outside Browse.
    m_mode = Mode::Browse;
    load();
    setMode(Mode::Browse);
    // The saved item is found again by its trimmed name; if no item matches, the current row stays
    // wherever the reload left it.
    for (std::size_t i = 0; i < m_list.size(); ++i)
        if (m_list[i].name == input.name.trimmed()) {
            moveTo(int(i));
            break;
        }
    // Called directly because moveTo to the row that is already current emits no row change.
    syncCurrentItem();
    status(QStringLiteral("The record has been saved."));
}

void AccountDetailsWindow::endEdit() {
    showDateList(false);
    // Cancelling drops any recurrence dates, so a later add starts without them.
    m_dates.clear();
    m_ui->dateListBox->clear();
    setMode(Mode::Browse);
    m_calendar->hide();
    syncCurrentItem();
    status(QStringLiteral("The transaction has been canceled."));
}

void AccountDetailsWindow::deleteSelected() {
    QList<int> keys;
    // The keys are gathered from m_list before anything changes, because the reload renumbers the
    // rows.
    for (const QModelIndex& row : m_ui->itemGrid->selectionModel()->selectedRows())
        keys.append(m_list[std::size_t(row.row())].key);
    if (keys.isEmpty())
        return;
    // deleteItems returns how many were deleted; with 0, the grid and status stay as they are.
    const int deleted = m_items.deleteItems(keys);
    if (deleted == 0)
        return;
    load();
    // With two or more rows left this moves to row 1; with one row it moves to row 0; with none
    // the target is -1 and is ignored.
    moveTo(std::min(1, m_model->rowCount() - 1));
    syncCurrentItem();
    status(deletionDone(deleted));
}

void AccountDetailsWindow::taskToggled(int row, bool done) {
    const DetailItems::Item& item = m_list[std::size_t(row)];
    m_items.setTaskComplete(done, item.key);
    if (done)
        status(QStringLiteral("This task will not be reminded as it is considered complete."));
    else
        status(item.reminder && *item.reminder > m_context.today()
                   ? QStringLiteral("This task will be reminded as the task has not been completed.")
                   : QString());
    // Queued because this runs from itemChanged for the checkbox, and clearing the model now would
    // delete that item. The same row is made current again after the reload.
    QMetaObject::invokeMethod(
        this,
        [this, row] {
            load();
            moveTo(row);
        },
        Qt::QueuedConnection);
}

void AccountDetailsWindow::toggleCalendar() {
    toggleDatePopup(m_calendar, m_ui->dateEdit, m_ui->calendarButton, m_context.today());
}

void AccountDetailsWindow::setDate(const std::optional<QDate>& date) {
    // Any date that is set, including none, also closes the calendar.
    m_ui->dateEdit->setText(date ? shortDateText(*date) : QString());
    m_calendar->hide();
}

// Called with the dates the recurrence dialog evaluated: they are kept for saveItem and listed,
// with the first one selected.
void AccountDetailsWindow::setDateList(const QList<QDate>& dates) {
    m_dates = dates;
    m_ui->dateListBox->clear();
    for (const QDate& d : dates)
        m_ui->dateListBox->addItem(shortDateText(d));
    if (!dates.isEmpty())
        m_ui->dateListBox->setCurrentIndex(0);
}

std::unique_ptr<RecurrenceDialog> AccountDetailsWindow::recurrenceDialog() {
    auto dialog = std::make_unique<RecurrenceDialog>(m_context, this);
    // A start date is passed on only when the box holds a readable date and the form is adding or
    // editing.
    if (const std::optional<QDate> typed = dateFromShortText(m_ui->dateEdit->text()); typed && m_mode != Mode::Browse)
        dialog->setStartDate(*typed);
    connect(dialog.get(), &RecurrenceDialog::datesEvaluated, this, &AccountDetailsWindow::setDateList);
    connect(dialog.get(), &RecurrenceDialog::dateListShown, this, &AccountDetailsWindow::showDateList);
    return dialog;
}

// Exactly one of the two date controls is visible; saveItem uses the list only when it is the
// visible one.
void AccountDetailsWindow::showDateList(bool shown) {
    m_ui->dateListBox->setVisible(shown);
    m_ui->dateEdit->setVisible(!shown);
}

bool AccountDetailsWindow::eventFilter(QObject* watched, QEvent* event) {
    // The key is consumed, returning true, only when it opens the calendar, and only outside
    // Browse; all other events go on as usual.
    if (watched == m_ui->dateEdit && event->type() == QEvent::KeyPress && m_mode != Mode::Browse &&
        opensDatePopup(static_cast<QKeyEvent*>(event))) {
        toggleCalendar();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AccountDetailsWindow::closeEvent(QCloseEvent* event) {
    // The question is asked only while adding or editing, and only if a database is open.
    if (m_mode != Mode::Browse && m_context.database) {
        const QString item = m_ui->itemNameEdit->text().trimmed();
        const Dialogs::Answer answer = m_context.dialogs.message(
            {Dialogs::Icon::Information, Dialogs::Buttons::YesNoCancel, Dialogs::Answer::Cancel, programTitle(),
             QStringLiteral("The account detail %1is open for account: %2\r\nDo you want to save it?")
                 .arg(item.isEmpty() ? QString() : QStringLiteral("\"%1\" ").arg(item), m_accountName)});
        if (answer == Dialogs::Answer::Cancel) {
            event->ignore();
            return;
        }
        // saveItem leaves the mode as it was when it does not save, for example when the date is
        // unreadable or the name is taken.
        if (answer == Dialogs::Answer::Yes)
            saveItem();
        // Yes, but not saved: it stays open, in its mode, with what was typed.
        if (answer == Dialogs::Answer::Yes && m_mode != Mode::Browse) {
            event->ignore();
            return;
        }
        // No: what was typed is dropped and the form shows the stored item again before closing.
        setMode(Mode::Browse);
    }
    // closed is emitted only when the close goes ahead; Cancel and a failed save return before
    // this point.
    emit closed();
    event->accept();
}
