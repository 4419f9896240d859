/*
 * Runs the account detail screen. A grid shows the current account's detail items, loaded through
 * DetailItems into m_list and mirrored row for row in a QStandardItemModel. Name, description and
 * date boxes show the selected item. SetMode switches between Browse, AddNew and Edit and locks
 * the grid and navigation while editing. SaveItem and EndEdit return to Browse and reload. Dates
 * come only from a popup calendar, or from the recurrence dialog, which fills m_dates and swaps
 * the date box for a combo. Ticking Done writes the task-complete flag and queues a reload.
 */
#include "frmAcctDtl.h"

#include "app/frmMDI.h"
#include "frmReminderRecurr.h"
#include "platform/AppContext.h"
#include "platform/Dates.h"
#include "platform/Program.h"
#include "screens/EditingLook.h"
#include "screens/account/GridLayout.h"
#include "screens/account/KeyFilter.h"
#include "screens/currency/clsCrrncy.h"
#include "ui_frmAcctDtl.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QStandardItemModel>

namespace {

// Model row i always matches m_list[i], which ShowItem, edit, deleteSelected and taskToggled rely
// on when they index m_list by grid row.
enum Column { AcctKey, ItemKey, Name, Reminder, Done, Description };
QStandardItem* cell(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

} // namespace

frmAcctDtl::frmAcctDtl(AppContext& context, frmMDI& mdi, const QString& accountCaption, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::frmAcctDtl>()), m_context(context), m_mdi(mdi),
      m_items(*context.AppDatabase, context.dialogs, context.CurrentAcctKey), m_model(new QStandardItemModel(this)),
      m_calendar(new QCalendarWidget(this)) {
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("Account Detail Info: ") + accountCaption);
    setWindowIcon(mdi.windowIcon());
    m_ui->vsFGAcctDtl->setModel(m_model);
    // The date-list combo stays hidden until the recurrence dialog's OK calls showDateList(true).
    m_ui->cmbDT->hide();
    filterCommentBox(m_ui->txtDtlNm);
    m_ui->txtDtlDsc->installEventFilter(new KeyFilter(KeyFilter::Comment, m_ui->txtDtlDsc));
    // A date comes from the calendar only; any key empties the box.
    m_ui->txtDT->installEventFilter(this);
    m_calendar->setObjectName(QStringLiteral("ctDt"));
    // As a popup window the calendar floats above the screen and closes when the user clicks
    // outside it.
    m_calendar->setWindowFlags(Qt::Popup);
    m_calendar->hide();
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate d) { setDate(d); });
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate d) { setDate(d); });

    for (const QString& code : clsCrrncy(*context.AppDatabase).CurrencyCodes())
        m_ui->cmbCrrncy->addItem(code);
    // If the account's currency is not among the codes, findText gives -1 and the combo shows no
    // selection.
    m_ui->cmbCrrncy->setCurrentIndex(
        m_ui->cmbCrrncy->findText(clsCrrncy(*context.AppDatabase).AccountCurrency(context.CurrentAcctKey)));

    connect(m_ui->cmdAdd, &QPushButton::clicked, this, &frmAcctDtl::add);
    connect(m_ui->cmdEdit, &QPushButton::clicked, this, &frmAcctDtl::edit);
    connect(m_ui->cmdSave, &QPushButton::clicked, this, &frmAcctDtl::SaveItem);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &frmAcctDtl::EndEdit);
    connect(m_ui->cmdDel, &QPushButton::clicked, this, &frmAcctDtl::deleteSelected);
    connect(m_ui->cmdDt, &QToolButton::clicked, this, &frmAcctDtl::toggleCalendar);
    connect(m_ui->cmdRecurr, &QToolButton::clicked, this, [this] {
        frmReminderRecurr dialog(m_context, *this, this);
        dialog.exec();
    });
    // moveTo rejects out-of-range rows, so Last on an empty grid (-1) does nothing.
    connect(m_ui->cmdFirst, &QToolButton::clicked, this, [this] { moveTo(0); });
    connect(m_ui->cmdLast, &QToolButton::clicked, this, [this] { moveTo(m_model->rowCount() - 1); });
    // Previous on the first row stays at 0. Next with no current row goes from -1 to row 0.
    connect(m_ui->cmdPrevious, &QToolButton::clicked, this,
            [this] { moveTo(std::max(0, m_ui->vsFGAcctDtl->currentIndex().row() - 1)); });
    connect(m_ui->cmdNext, &QToolButton::clicked, this, [this] {
        moveTo(std::min(m_model->rowCount() - 1, m_ui->vsFGAcctDtl->currentIndex().row() + 1));
    });
    // Only user clicks on the Done column reach taskToggled; changes made while loading are
    // skipped.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!m_loading && item->column() == Done)
            taskToggled(item->row(), item->checkState() == Qt::Checked);
    });
    connect(m_ui->vsFGAcctDtl->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &frmAcctDtl::SyncCurrentItem);
    load();
    SetMode(Mode::Browse);
    // An empty list leaves no current row, so the boxes stay empty.
    if (m_model->rowCount() > 0)
        moveTo(0);
}

frmAcctDtl::~frmAcctDtl() = default;

void frmAcctDtl::status(const QString& text) { m_ui->StatusBar1->showMessage(text); }

void frmAcctDtl::load() {
    m_loading = true;
    // m_list is replaced before the model is rebuilt, so both have the same rows in the same
    // order.
    m_list = m_items.load();
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QString(), QStringLiteral("acct_dtl_key"), QStringLiteral("Detail Name"),
                                        QStringLiteral("Remind Date"), QStringLiteral("✓"), QStringLiteral("Description")});
    for (const DetailItems::Item& item : m_list) {
        auto* done = cell(QString());
        // Items with no taskComplete value get no check box. A value of -1 shows as checked, and
        // any other value as unchecked.
        if (item.taskComplete) {
            done->setCheckable(true);
            done->setCheckState(*item.taskComplete == -1 ? Qt::Checked : Qt::Unchecked);
        }
        m_model->appendRow({cell(QString::number(m_context.CurrentAcctKey)), cell(QString::number(item.key)),
                            cell(item.name), cell(item.reminder ? shortDateText(*item.reminder) : QString()), done,
                            cell(item.description)});
    }
    QTableView* grid = m_ui->vsFGAcctDtl;
    layoutGrid(grid, {0, 0, 1200, 1200, 275, 7000});
    grid->setColumnHidden(AcctKey, true);
    grid->setColumnHidden(ItemKey, true);
    // This replaces the width layoutGrid gave the Done column: with a TwipsPerPixel of 15 it is
    // 275 / 15 = 18, plus 12, giving 30 pixels.
    grid->setColumnWidth(Done, 275 / TwipsPerPixel + 12);
    m_loading = false;
}

void frmAcctDtl::moveTo(int row) {
    // Rows outside the model are ignored, including -1 when the grid is empty.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Setting the current index raises currentRowChanged, which brings the boxes up to date
    // through SyncCurrentItem.
    m_ui->vsFGAcctDtl->setCurrentIndex(m_model->index(row, Name));
    m_ui->vsFGAcctDtl->selectRow(row);
}

void frmAcctDtl::SyncCurrentItem() {
    // While adding or editing, selection changes do not overwrite the boxes the user is typing in.
    if (m_mode != Mode::Browse)
        return;
    const int row = m_ui->vsFGAcctDtl->currentIndex().row();
    // Row 2 of 7 shows "3 of 7"; with no current row it shows "0 of 7".
    m_ui->lblPosition->setText(QStringLiteral("%1 of %2").arg(row + 1).arg(m_model->rowCount()));
    ShowItem(row >= 0);
}

void frmAcctDtl::ShowItem(bool show) {
    const int row = m_ui->vsFGAcctDtl->currentIndex().row();
    // With nothing to show, the date, name and description are cleared.
    if (!show || row < 0) {
        setDate(std::nullopt);
        m_ui->txtDtlNm->clear();
        m_ui->txtDtlDsc->clear();
        return;
    }
    const DetailItems::Item& item = m_list[std::size_t(row)];
    setDate(item.reminder);
    m_ui->txtDtlNm->setText(item.name);
    m_ui->txtDtlDsc->setPlainText(item.description);
}

void frmAcctDtl::SetMode(Mode mode) {
    m_mode = mode;
    // AddNew and Edit both count as editing.
    const bool editing = mode != Mode::Browse;
    m_ui->cmdAdd->setEnabled(!editing);
    m_ui->cmdEdit->setEnabled(!editing);
    m_ui->cmdDel->setEnabled(!editing);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->cmdSave), static_cast<QWidget*>(m_ui->cmdCancel),
                       static_cast<QWidget*>(m_ui->cmdDt), static_cast<QWidget*>(m_ui->cmdRecurr)})
        w->setEnabled(editing);
    for (QWidget* box : {static_cast<QWidget*>(m_ui->txtDtlNm), static_cast<QWidget*>(m_ui->txtDtlDsc),
                         static_cast<QWidget*>(m_ui->txtDT)})
        unlockBox(box, editing);
    // While editing, the grid and dcAcctDtl are disabled, so the current row cannot move away from
    // the item being edited.
    m_ui->dcAcctDtl->setEnabled(!editing);
    m_ui->vsFGAcctDtl->setEnabled(!editing);
    m_ui->fmAcctDtl->setTitle(mode == Mode::Browse   ? QStringLiteral("Browse Item:")
                              : mode == Mode::AddNew ? QStringLiteral("Add New Item Here:")
                                                     : QStringLiteral("Edit Item Here:"));
    emphasize(m_ui->fmAcctDtl, editing);
    emphasize(m_ui->lblDtlNm, editing);
    emphasize(m_ui->lblDtlDsc, editing);
    // Only a new item has its date label emphasized.
    emphasize(m_ui->lblDT, mode == Mode::AddNew);
    if (mode == Mode::AddNew) {
        setDate(std::nullopt);
        m_ui->txtDtlNm->clear();
        m_ui->txtDtlDsc->clear();
    }
    (editing ? m_ui->cmdSave : m_ui->cmdAdd)->setDefault(true);
    if (!editing)
        ShowItem(true);
}

void frmAcctDtl::add() {
    // Any date list left over from an earlier recurrence dialog is hidden before adding.
    showDateList(false);
    SetMode(Mode::AddNew);
    m_ui->lblPosition->setText(QStringLiteral("Add New Record"));
    status(QStringLiteral("Add a Name to Detail, date and detailed description and then click on Save or Cancel."));
    m_ui->txtDtlNm->setFocus();
}

void frmAcctDtl::edit() {
    const int row = m_ui->vsFGAcctDtl->currentIndex().row();
    if (row < 0)
        return;
    // The key of the item being edited is kept for SaveItem, which passes it in Edit mode.
    m_itemKey = m_list[std::size_t(row)].key;
    SetMode(Mode::Edit);
    m_ui->lblPosition->setText(QStringLiteral("Edit Record"));
}

void frmAcctDtl::SaveItem() {
    DetailItems::Input input{m_ui->txtDtlNm->text(), m_ui->txtDtlDsc->toPlainText(), m_date, std::nullopt};
    // Recurrence dates are used only when adding and only while the date-list combo is visible,
    // that is after the recurrence dialog's OK.
    if (m_mode == Mode::AddNew && m_ui->cmbDT->isVisible())
        input.dates = m_dates;
    const DetailItems::Outcome outcome =
        m_items.SaveItem(m_mode == Mode::Edit ? DetailItems::Mode::Edit : DetailItems::Mode::AddNew, input, m_itemKey);
    // A missing name keeps the form in its current mode; a name already in use is selected so it
    // can be retyped.
    if (outcome == DetailItems::Outcome::NameMissing)
        return;
    if (outcome == DetailItems::Outcome::NameTaken) {
        m_ui->txtDtlNm->selectAll();
        m_ui->txtDtlNm->setFocus();
        return;
    }
    showDateList(false);
    // The mode is already Browse while load rebuilds the model, so selection signals raised by the
    // rebuild get past SyncCurrentItem's guard.
    m_mode = Mode::Browse;
    load();
    SetMode(Mode::Browse);
    if (outcome == DetailItems::Outcome::Saved) {
        status(QStringLiteral("The record has been saved."));
        // The saved item is found again by its trimmed name, and the first match becomes the
        // current row.
        for (std::size_t i = 0; i < m_list.size(); ++i)
            if (m_list[i].name == input.name.trimmed()) {
                moveTo(int(i));
                break;
            }
    }
    // Brings the position label and boxes up to date for whatever row is now current, even when
    // the outcome was not Saved.
    SyncCurrentItem();
}

void frmAcctDtl::EndEdit() {
    showDateList(false);
    // Cancelling also drops any recurrence dates gathered for the new item.
    m_dates.clear();
    m_ui->cmbDT->clear();
    SetMode(Mode::Browse);
    m_calendar->hide();
    status(QStringLiteral("The transaction has been canceled."));
    SyncCurrentItem();
}

void frmAcctDtl::deleteSelected() {
    QList<int> keys;
    // Keys are gathered for every selected row, so several items can be deleted at once.
    for (const QModelIndex& row : m_ui->vsFGAcctDtl->selectionModel()->selectedRows())
        keys.append(m_list[std::size_t(row.row())].key);
    if (keys.isEmpty())
        return;
    const int deleted = m_items.DeleteItems(keys);
    // If nothing was deleted, the grid and status stay as they were.
    if (deleted == 0)
        return;
    status(QStringLiteral("%1 records have been deleted.").arg(deleted));
    load();
    // Moves to row 1 when two or more rows remain, otherwise to row 0; an empty grid gives -1,
    // which moveTo ignores.
    moveTo(std::min(1, m_model->rowCount() - 1));
    SyncCurrentItem();
}

void frmAcctDtl::taskToggled(int row, bool done) {
    const DetailItems::Item& item = m_list[std::size_t(row)];
    m_items.SetTaskComplete(done, item.key);
    if (done)
        status(QStringLiteral("This task will not be reminded as it is considered complete."));
    else
        status(item.reminder && *item.reminder > m_context.today()
                   ? QStringLiteral("This task will be reminded as the task has not been completed.")
                   : QString());
    // Queued so the model is not cleared inside the itemChanged signal of its own Done cell. After
    // the reload the same row number is selected again.
    QMetaObject::invokeMethod(
        this,
        [this, row] {
            load();
            moveTo(row);
        },
        Qt::QueuedConnection);
}

void frmAcctDtl::toggleCalendar() {
    if (m_calendar->isVisible()) {
        m_calendar->hide();
        m_ui->txtDT->setEnabled(true);
        return;
    }
    // With no date yet, today is set first, so the calendar opens on it and the box shows it.
    if (!m_date)
        setDate(m_context.today());
    m_calendar->setSelectedDate(*m_date);
    // The box stays disabled while the calendar is open. A second click or any date pick (through
    // setDate) enables it again.
    m_ui->txtDT->setEnabled(false);
    // The calendar opens just below the calendar button.
    m_calendar->move(m_ui->cmdDt->mapToGlobal(QPoint(0, m_ui->cmdDt->height())));
    m_calendar->show();
}

void frmAcctDtl::setDate(const std::optional<QDate>& date) {
    // Every date pick and every clear ends here: the stored date, the box text, the calendar's
    // visibility and the box's enabled state always change together.
    m_date = date;
    m_ui->txtDT->setText(date ? shortDateText(*date) : QString());
    m_calendar->hide();
    m_ui->txtDT->setEnabled(true);
}

void frmAcctDtl::setDateList(const QList<QDate>& dates) {
    // The combo lists m_dates one to one, and the first date is selected when there are any.
    m_dates = dates;
    m_ui->cmbDT->clear();
    for (const QDate& d : dates)
        m_ui->cmbDT->addItem(shortDateText(d));
    if (!dates.isEmpty())
        m_ui->cmbDT->setCurrentIndex(0);
}

void frmAcctDtl::showDateList(bool shown) {
    // The combo and the date box take turns: exactly one of them is visible.
    m_ui->cmbDT->setVisible(shown);
    m_ui->txtDT->setVisible(!shown);
}

bool frmAcctDtl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->txtDT && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Backtab pass through, so focus can still leave the box.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return false;
        // Other keys never type into the box. While editing they clear the date; while browsing
        // they do nothing.
        if (m_mode != Mode::Browse)
            setDate(std::nullopt);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmAcctDtl::closeEvent(QCloseEvent* event) {
    // Closing with an unsaved add or edit asks first. Cancel keeps the window open, Yes tries to
    // save before closing, and No closes without saving.
    if (m_mode != Mode::Browse && m_context.AppDatabase) {
        const Dialogs::Answer answer = m_context.dialogs.message(
            {Dialogs::Icon::Information, Dialogs::Buttons::YesNoCancel, Dialogs::Answer::Cancel, ProgramTitle(),
             QStringLiteral("The account detail is open for account:\r\nDo you like to save it?")});
        if (answer == Dialogs::Answer::Cancel) {
            event->ignore();
            return;
        }
        if (answer == Dialogs::Answer::Yes)
            SaveItem();
    }
    // Turns the detail menu action back on as the screen closes.
    m_mdi.action(QStringLiteral("mnuAcctDtl"))->setEnabled(true);
    event->accept();
}
