/*
 * Exercises the account-details window and its dialogs for recurrence, lead time and reminders in
 * a started program. Tests open the details window through the main window's action, drive it by
 * named widgets, and answer message boxes by queuing Dialogs answers before the click that raises
 * them. Results are checked in the widgets, the status bar, the recorded message texts and the
 * ACCOUNT_DETAIL and APPLICATION rows. The recurrence dialog comes from recurrenceDialog() as an
 * owned pointer and is clicked without exec, its OK filling the window's date list. Reminder
 * dialogs are built from a ReminderScan::Reminder directly, or answered by a timer when startup
 * shows them modally.
 */
#include "ProgramRun.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "Visibility.h"
#include "core/program/AppContext.h"
#include "core/storage/DataFile.h"
#include "gui/account/AccountScreen.h"
#include "gui/details/AccountDetailsWindow.h"
#include "gui/details/LeadTimeDialog.h"
#include "gui/details/RecurrenceDialog.h"
#include "gui/details/ReminderDialog.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/Startup.h"

#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Starts the program on the given home; a startup returning anything but an empty optional is
// reported as a failure.
struct Run : ProgramRun {
    explicit Run(const TestHome& home) : ProgramRun(home) { QCOMPARE(start.run(), std::nullopt); }
    // Returns the first visible details window and skips hidden ones, since a replaced window can
    // linger until it is deleted; null when none is shown.
    AccountDetailsWindow* details() {
        const QList<AccountDetailsWindow*> all = mdi().findChildren<AccountDetailsWindow*>();
        for (AccountDetailsWindow* d : all)
            if (d->isVisible())
                return d;
        return nullptr;
    }
    // A missing child is recorded as a failure carrying its name, and null is returned.
    template <class T> T* find(QWidget* in, const char* name) {
        T* child = in->findChild<T*>(QLatin1String(name));
        if (!child)
            QTest::qFail(name, __FILE__, __LINE__);
        return child;
    }
    void click(QWidget* in, const char* button) { QTest::mouseClick(find<QPushButton>(in, button), Qt::LeftButton); }
    // Null comes back when the action did not show a details window.
    AccountDetailsWindow* openDetails() {
        mdi().action(QStringLiteral("accountDetailsAction"))->trigger();
        return details();
    }
};

// Runs the pending events once, so queued saves have reached the database before it is read.
void settle() { QCoreApplication::processEvents(); }

} // namespace

class TestDetailScreens : public QObject {
    Q_OBJECT
private slots:
    void openingTheDetailScreen();
    void addingOnThreeListedDates();
    void editingDeletingAndTicking();
    void recurrenceDialogRefusesBadInput();
    void switchingAccountsKeepsTheTypedItem();
    void leadTimeDialog();
    void reminderWindow();
    void startupRemindersCloseAll();
    void screenshots();
};

void TestDetailScreens::openingTheDetailScreen() {
    TestHome home;
    Run run(home);
    // While the window is open its action is disabled and context.detailsActive is set; the
    // currency box shows the account's currency.
    AccountDetailsWindow* details = run.openDetails();
    QVERIFY(details);
    QCOMPARE(details->windowTitle(), QStringLiteral("Account Detail Info: A Sample"));
    QVERIFY(!run.mdi().action(QStringLiteral("accountDetailsAction"))->isEnabled());
    QVERIFY(run.context.detailsActive);
    QCOMPARE(run.mdi().helpTopic(), QStringLiteral("getting_started.htm#accountdetail"));
    QCOMPARE(run.mdi().reportTarget()->grid, QStringLiteral("itemGrid"));
    QCOMPARE(run.mdi().reportTarget()->title, QStringLiteral("Account Detail: A Sample"));
    QCOMPARE(run.find<QComboBox>(details, "currencyBox")->currentText(), QStringLiteral("USD"));
    // Closing the subwindow that holds the window re-enables the action.
    details->parentWidget()->close();
    QVERIFY(run.mdi().action(QStringLiteral("accountDetailsAction"))->isEnabled());
}

void TestDetailScreens::addingOnThreeListedDates() {
    TestHome home;
    Run run(home);
    AccountDetailsWindow* details = run.openDetails();
    run.click(details, "addButton");
    // The add button puts the window into AddNew mode.
    QCOMPARE(details->mode(), AccountDetailsWindow::Mode::AddNew);
    QTest::keyClicks(run.find<QLineEdit>(details, "itemNameEdit"), QStringLiteral("Statement's check"));
    // The name box drops the apostrophe, so "Statement's check" is stored as "Statements check".
    QCOMPARE(run.find<QLineEdit>(details, "itemNameEdit")->text(), QStringLiteral("Statements check"));
    QTest::keyClicks(run.find<QPlainTextEdit>(details, "descriptionEdit"), QStringLiteral("Look at fees"));

    // A reminder date typed first is where the series starts.
    run.find<QLineEdit>(details, "dateEdit")->setText(QStringLiteral("12/20/2026"));
    // recurrenceDialog() hands the test a fresh dialog it owns; since it is never exec'd it stays
    // usable between clicks.
    const std::unique_ptr<RecurrenceDialog> recurrence = details->recurrenceDialog();
    RecurrenceDialog& dialog = *recurrence;
    // The start date is taken from the date typed in the window.
    QCOMPARE(run.find<QLineEdit>(&dialog, "startDateEdit")->text(), QStringLiteral("12/20/2026"));
    run.find<QRadioButton>(&dialog, "monthlyOption")->click();
    run.find<QRadioButton>(&dialog, "endAfterOption")->click();
    run.find<QLineEdit>(&dialog, "occurrencesEdit")->setText(QStringLiteral("3"));
    run.find<QLineEdit>(&dialog, "startDateEdit")->setText(QStringLiteral("1/31/2026"));
    // OK stays hidden until an evaluation has been run.
    QVERIFY(!run.find<QPushButton>(&dialog, "okButton")->isVisibleTo(&dialog));
    run.click(&dialog, "evaluateButton");
    auto* dates = run.find<QTableWidget>(&dialog, "dateGrid");
    QCOMPARE(dates->rowCount(), 3);
    // Monthly from the 31st of a month with a 28-day February rolls the second date over to the
    // 3rd of the next month, and the third date keeps day 3.
    QCOMPARE(dates->item(1, 0)->text(), QStringLiteral("3/3/2026, Tuesday"));
    // OK takes what the fields give now: a field changed after the evaluation is read again.
    run.find<QLineEdit>(&dialog, "occurrencesEdit")->setText(QStringLiteral("x"));
    run.click(&dialog, "okButton");
    // The refused OK leaves the window's date list hidden.
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The number of occurrences must be a whole number."));
    QVERIFY(!run.find<QComboBox>(details, "dateListBox")->isVisibleTo(details));
    run.find<QLineEdit>(&dialog, "occurrencesEdit")->setText(QStringLiteral("3"));
    run.click(&dialog, "okButton");
    QVERIFY(run.find<QComboBox>(details, "dateListBox")->isVisibleTo(details));
    // With a valid count again, OK shows the date list holding the three dates.
    QCOMPARE(run.find<QComboBox>(details, "dateListBox")->count(), 3);

    run.click(details, "saveButton");
    QCOMPARE(run.find<QStatusBar>(details, "statusBar")->currentMessage(), QStringLiteral("The record has been saved."));
    // Saving writes one row per listed date, each with the same description and TSK_CMPLTE 0; the
    // list hides again and the grid shows three rows.
    QCOMPARE(run.scalar(QStringLiteral("SELECT group_concat(RMND_DT || ':' || TSK_CMPLTE || ':' || ACCT_DTL_DSC, ',') "
                                       "FROM ACCOUNT_DETAIL WHERE ACCT_DTL_NM = 'Statements check'")).toString(),
             QStringLiteral("2026-01-31:0:Look at fees,2026-03-03:0:Look at fees,2026-04-03:0:Look at fees"));
    QVERIFY(!run.find<QComboBox>(details, "dateListBox")->isVisibleTo(details));
    QCOMPARE(run.find<QTableView>(details, "itemGrid")->model()->rowCount(), 3);

    // The same name again: No keeps the add going.
    run.click(details, "addButton");
    QTest::keyClicks(run.find<QLineEdit>(details, "itemNameEdit"), QStringLiteral("Statements check"));
    // The answer is queued before the click so the duplicate-name question finds it; No keeps the
    // window in AddNew.
    run.dialogs.answers.append(Dialogs::Answer::No);
    run.click(details, "saveButton");
    QCOMPARE(details->mode(), AccountDetailsWindow::Mode::AddNew);
    // Closing while adding asks; Cancel keeps the screen open.
    run.dialogs.answers.append(Dialogs::Answer::Cancel);
    // close() returns false because Cancel refused the close.
    QVERIFY(!details->parentWidget()->close());
    QCOMPARE(run.dialogs.texts().last(),
             QStringLiteral("The account detail \"Statements check\" is open for account: A Sample\r\nDo you want to save it?"));
    // The window's own cancel button drops the add and returns to Browse.
    run.click(details, "cancelButton");
    QCOMPARE(details->mode(), AccountDetailsWindow::Mode::Browse);
}

void TestDetailScreens::editingDeletingAndTicking() {
    TestHome home;
    Run run(home);
    run.context.database->exec(QStringLiteral(
        "INSERT INTO ACCOUNT_DETAIL (ACCT_KY, ACCT_DTL_NM, RMND_DT, TSK_CMPLTE, ACCT_DTL_DSC) VALUES "
        "(1, 'Renew', '2026-04-01', 0, 'card'), (1, 'Note', NULL, NULL, 'no date'), (1, 'Taxes', '2026-03-01', 0, '')"));
    AccountDetailsWindow* details = run.openDetails();
    auto* grid = run.find<QTableView>(details, "itemGrid");
    QAbstractItemModel* model = grid->model();
    QCOMPARE(model->rowCount(), 3);
    // A NULL completion gives an invalid check state, so no box is drawn for that row.
    QVERIFY(!model->index(1, 4).data(Qt::CheckStateRole).isValid());

    // Ticking, then editing: the task is open again.
    QVERIFY(model->setData(model->index(0, 4), Qt::Checked, Qt::CheckStateRole));
    // The status message appears at once, while the save of -1 needs the event loop to run.
    QCOMPARE(run.find<QStatusBar>(details, "statusBar")->currentMessage(),
             QStringLiteral("This task will not be reminded as it is considered complete."));
    settle();
    QCOMPARE(run.scalar(QStringLiteral("SELECT TSK_CMPLTE FROM ACCOUNT_DETAIL WHERE ACCT_DTL_NM = 'Renew'")).toInt(), -1);
    grid->selectRow(0);
    run.click(details, "editButton");
    auto* dateBox = run.find<QLineEdit>(details, "dateEdit");
    QCOMPARE(dateBox->text(), QStringLiteral("4/1/2026"));
    run.click(details, "saveButton");
    // Editing and saving a ticked task stores 0 again, reopening it.
    QCOMPARE(run.scalar(QStringLiteral("SELECT TSK_CMPLTE FROM ACCOUNT_DETAIL WHERE ACCT_DTL_NM = 'Renew'")).toInt(), 0);

    // Unticking a task due after today tells it will be reminded.
    QVERIFY(model->setData(model->index(0, 4), Qt::Checked, Qt::CheckStateRole));
    settle();
    QVERIFY(model->setData(model->index(0, 4), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(run.find<QStatusBar>(details, "statusBar")->currentMessage(),
             QStringLiteral("This task will be reminded as the task has not been completed."));
    settle();

    // A typed date: an impossible one is refused and kept; an emptied box leaves no date and no mark.
    grid->selectRow(2);
    run.click(details, "editButton");
    dateBox->clear();
    // A day that does not exist in that month is refused with the format message, and the typed
    // text is kept for correcting.
    QTest::keyClicks(dateBox, QStringLiteral("2/30/2026"));
    run.click(details, "saveButton");
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The date format is incorrect."));
    QCOMPARE(dateBox->text(), QStringLiteral("2/30/2026"));
    dateBox->clear();
    QTest::keyClicks(dateBox, QStringLiteral("5/1/2026"));
    run.click(details, "saveButton");
    QCOMPARE(run.scalar(QStringLiteral("SELECT RMND_DT FROM ACCOUNT_DETAIL WHERE ACCT_DTL_NM = 'Taxes'")).toString(),
             QStringLiteral("2026-05-01"));
    grid->selectRow(2);
    run.click(details, "editButton");
    dateBox->clear();
    run.click(details, "saveButton");
    // Saving an emptied box clears both RMND_DT and TSK_CMPLTE to NULL, read back through coalesce
    // as "--".
    QCOMPARE(run.scalar(QStringLiteral("SELECT coalesce(RMND_DT, '-') || coalesce(TSK_CMPLTE, '-') FROM ACCOUNT_DETAIL "
                                       "WHERE ACCT_DTL_NM = 'Taxes'")).toString(),
             QStringLiteral("--"));

    // Two rows deleted.
    grid->selectionModel()->clearSelection();
    // Selecting an index in column 2 with the Rows flag selects the whole row, so two rows are
    // chosen.
    for (int row : {0, 1})
        grid->selectionModel()->select(model->index(row, 2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Yes is queued before the click; the question counts the selected rows.
    run.dialogs.answers.append(Dialogs::Answer::Yes);
    run.click(details, "deleteButton");
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("Do you really wish to delete 2 records?"));
    QCOMPARE(run.find<QStatusBar>(details, "statusBar")->currentMessage(), QStringLiteral("2 records have been deleted."));
    QCOMPARE(model->rowCount(), 1);
    // The last one gone, the counter still counts.
    grid->selectRow(0);
    run.dialogs.answers.append(Dialogs::Answer::Yes);
    run.click(details, "deleteButton");
    QCOMPARE(model->rowCount(), 0);
    // With no rows left the position label reads "0 of 0".
    QCOMPARE(run.find<QLabel>(details, "positionLabel")->text(), QStringLiteral("0 of 0"));
}

void TestDetailScreens::switchingAccountsKeepsTheTypedItem() {
    TestHome home;
    Run run(home);
    // The new account is listed again, so the open-account menu holds it as its second action.
    run.db().exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY, CRRNCY_CD) VALUES ('Bonds', 'bonds', 'USD')"));
    run.mdi().accountScreen()->listAccounts();
    AccountDetailsWindow* details = run.openDetails();
    run.click(details, "addButton");
    QTest::keyClicks(run.find<QLineEdit>(details, "itemNameEdit"), QStringLiteral("Pending Z"));
    QAction* bonds = run.mdi().menu(QStringLiteral("openAccountMenu"))->actions().at(1);

    // Cancel: one question; the account, the window, its mode and its text stay.
    run.dialogs.answers.append(Dialogs::Answer::Cancel);
    bonds->trigger();
    // Exactly one question is asked, and Cancel keeps the account, the window, its mode and the
    // typed name.
    QCOMPARE(run.dialogs.texts(), QStringList{QStringLiteral(
                                      "The account detail \"Pending Z\" is open for account: A Sample\r\nDo you want to save it?")});
    QCOMPARE(run.mdi().accountScreen()->windowTitle(), QStringLiteral("A Sample"));
    QCOMPARE(run.details(), details);
    QCOMPARE(details->mode(), AccountDetailsWindow::Mode::AddNew);
    QCOMPARE(run.find<QLineEdit>(details, "itemNameEdit")->text(), QStringLiteral("Pending Z"));

    // No: the details of the other account replace them; nothing was saved, nothing is left behind.
    run.dialogs.answers.append(Dialogs::Answer::No);
    bonds->trigger();
    settle();
    // No switches to the other account's details without saving the typed item.
    QCOMPARE(run.mdi().accountScreen()->windowTitle(), QStringLiteral("Bonds"));
    QCOMPARE(run.details()->windowTitle(), QStringLiteral("Account Detail Info: Bonds"));
    QCOMPARE(run.scalar(QStringLiteral("SELECT count(*) FROM ACCOUNT_DETAIL")).toInt(), 0);
    // Retries until the replaced window has been deleted and only one remains.
    QTRY_COMPARE(run.mdi().findChildren<AccountDetailsWindow*>().size(), 1);
    // Closing the program asks nothing more.
    QVERIFY(run.mdi().close());
    // The program's close asks nothing more: two questions in all.
    QCOMPARE(run.dialogs.texts().size(), 2);
}

void TestDetailScreens::recurrenceDialogRefusesBadInput() {
    TestHome home;
    Run run(home);
    AccountDetailsWindow* details = run.openDetails();
    run.click(details, "addButton");
    const std::unique_ptr<RecurrenceDialog> recurrence = details->recurrenceDialog();
    RecurrenceDialog& dialog = *recurrence;
    run.find<QLineEdit>(&dialog, "startDateEdit")->setText(QStringLiteral("soon"));
    run.click(&dialog, "evaluateButton");
    // A start date that does not parse is refused before any dates are built.
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The start date is not a date. Pick it with the calendar button."));
    run.find<QLineEdit>(&dialog, "startDateEdit")->setText(QStringLiteral("3/1/2026"));
    run.find<QRadioButton>(&dialog, "endAfterOption")->click();
    run.find<QLineEdit>(&dialog, "occurrencesEdit")->setText(QStringLiteral("2.5"));
    run.click(&dialog, "evaluateButton");
    // A fractional count is refused and the window's date list stays empty.
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The number of occurrences must be a whole number."));
    QCOMPARE(run.find<QComboBox>(details, "dateListBox")->count(), 0);
    // A year chosen moves the date into it.
    auto* years = run.find<QComboBox>(&dialog, "startYearBox");
    // The year box offers 360 years.
    QCOMPARE(years->count(), 360);
    years->setCurrentIndex(years->findText(QStringLiteral("2028")));
    // activated is emitted by hand because setCurrentIndex does not emit it; the chosen year
    // replaces the year of the start date, keeping month and day.
    emit years->activated(years->currentIndex());
    QCOMPARE(run.find<QLineEdit>(&dialog, "startDateEdit")->text(), QStringLiteral("3/1/2028"));
    // 600 occurrences: Cancel leaves everything as it was.
    run.find<QLineEdit>(&dialog, "occurrencesEdit")->setText(QStringLiteral("600"));
    // Six hundred occurrences raise a question: Cancel builds nothing, Ok builds a list capped at
    // 500 dates.
    run.dialogs.answers.append(Dialogs::Answer::Cancel);
    run.click(&dialog, "evaluateButton");
    QCOMPARE(run.find<QComboBox>(details, "dateListBox")->count(), 0);
    run.dialogs.answers.append(Dialogs::Answer::Ok);
    run.click(&dialog, "evaluateButton");
    QCOMPARE(run.find<QComboBox>(details, "dateListBox")->count(), 500);
    // The dialog's cancel button takes its dates back out of the window's list.
    run.click(&dialog, "cancelButton");
    QCOMPARE(run.find<QComboBox>(details, "dateListBox")->count(), 0);

    // An end before the start gives no date: OK is refused, the name typed stays.
    QTest::keyClicks(run.find<QLineEdit>(details, "itemNameEdit"), QStringLiteral("Quarterly review"));
    // A second dialog, evaluated with an end before its start, yields no date.
    const std::unique_ptr<RecurrenceDialog> empty = details->recurrenceDialog();
    run.find<QRadioButton>(empty.get(), "endByOption")->click();
    run.find<QLineEdit>(empty.get(), "startDateEdit")->setText(QStringLiteral("3/1/2026"));
    run.find<QLineEdit>(empty.get(), "endDateEdit")->setText(QStringLiteral("2/1/2026"));
    run.click(empty.get(), "evaluateButton");
    run.click(empty.get(), "okButton");
    QCOMPARE(run.dialogs.texts().last(), NoRecurrenceDate);
    // OK with no date shows NoRecurrenceDate and leaves the dialog not accepted.
    QVERIFY(empty->result() != QDialog::Accepted);
    QVERIFY(!run.find<QComboBox>(details, "dateListBox")->isVisibleTo(details));
    QCOMPARE(run.find<QLineEdit>(details, "itemNameEdit")->text(), QStringLiteral("Quarterly review"));
    // An edited item keeps its one date: no recurrence is offered.
    run.click(details, "saveButton");
    run.click(details, "editButton");
    // Once saved and edited, the item keeps a single date, so the recurrence button is disabled.
    QVERIFY(!run.find<QToolButton>(details, "recurrenceButton")->isEnabled());
}

void TestDetailScreens::leadTimeDialog() {
    TestHome home;
    Run run(home);
    LeadTimeDialog dialog(run.context);
    auto* box = run.find<QLineEdit>(&dialog, "leadTimeEdit");
    // The box shows the stored lead time of 30 days, read-only, with save disabled until edit is
    // clicked.
    QCOMPARE(box->text(), QStringLiteral("30"));
    QVERIFY(box->isReadOnly());
    QVERIFY(!run.find<QPushButton>(&dialog, "saveButton")->isEnabled());
    run.click(&dialog, "editButton");
    box->clear();
    QTest::keyClicks(box, QStringLiteral("3a-6 6"));
    // Non-digits are dropped as typed, so "3a-6 6" becomes "366".
    QCOMPARE(box->text(), QStringLiteral("366"));
    run.click(&dialog, "saveButton");
    // 366 is above the 1-to-365 range, so the stored value stays 30.
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("Please enter the Reminder Alert Day between 1 and 365 days"));
    QCOMPARE(run.scalar(QStringLiteral("SELECT RmndrDay FROM APPLICATION")).toInt(), 30);
    box->clear();
    run.click(&dialog, "saveButton");
    // Saving an empty box raises a second message.
    QCOMPARE(run.dialogs.shown.size(), 2);
    QTest::keyClicks(box, QStringLiteral("045"));
    run.click(&dialog, "saveButton");
    // "045" is saved as 45 and the box turns read-only again.
    QCOMPARE(run.scalar(QStringLiteral("SELECT RmndrDay FROM APPLICATION")).toInt(), 45);
    QVERIFY(box->isReadOnly());
}

void TestDetailScreens::reminderWindow() {
    TestHome home;
    const ReminderScan::Reminder reminder{1, 7, QStringLiteral("A Sample"), QStringLiteral("Renew"), QString(),
                                      QDate(2005, 1, 5), 2};
    // The window is built straight from one reminder, with no program run needed.
    ReminderDialog window(reminder);
    QCOMPARE(window.windowTitle(), QStringLiteral("Account: A Sample"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("dateLabel"))->text(), QStringLiteral("Date: Jan. 05, 2005 - Wednesday"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("reminderLabel"))->text(), QStringLiteral("Reminder: 2"));
    // The item name is shown followed by "  . . ." and an empty description gives an empty label.
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("itemNameLabel"))->text(), QStringLiteral("Renew  . . ."));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("descriptionLabel"))->text(), QString());
    // Before any button is clicked the answer reads as closed by the title bar.
    QCOMPARE(window.answer().closed, ReminderScan::Closed::TitleBar);
    window.findChild<QCheckBox*>(QStringLiteral("completedCheck"))->setChecked(true);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    QCOMPARE(window.answer().closed, ReminderScan::Closed::Close);
    // The close button records Close together with the ticked completion.
    QVERIFY(window.answer().completed);
}

void TestDetailScreens::startupRemindersCloseAll() {
    TestHome home;
    {
        // Two due reminders are written before the program starts, within their own scope so no
        // DataFile stays alive when Run opens the same home.
        ScriptedDialogs dialogs;
        QVERIFY(home.paths().prepare());
        DataFile(home.paths(), dialogs).openOrCreate()->exec(QStringLiteral(
            "INSERT INTO ACCOUNT_DETAIL (ACCT_KY, ACCT_DTL_NM, RMND_DT, TSK_CMPLTE) VALUES "
            "(1, 'first', '2026-03-16', 0), (1, 'second', '2026-03-17', 0)"));
    }
    QStringList seen;
    // Polls every 10 ms until a reminder dialog is the active modal widget; the timer is armed
    // before Run is built because startup shows reminders from inside the constructor.
    std::function<void()> answer = [&] {
        auto* window = qobject_cast<ReminderDialog*>(QApplication::activeModalWidget());
        if (!window) {
            QTimer::singleShot(10, answer);
            return;
        }
        seen << window->findChild<QLabel*>(QStringLiteral("itemNameLabel"))->text();
        window->findChild<QCheckBox*>(QStringLiteral("completedCheck"))->setChecked(true);
        // Records the name, ticks completion and clicks Close All, which must end the remaining
        // reminders.
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("closeAllButton")), Qt::LeftButton);
    };
    QTimer::singleShot(0, answer);
    Run run(home);
    // Only the first reminder was shown; skipReminders is set, the first is stored as done (-1)
    // and the second stays open (0).
    QCOMPARE(seen, QStringList{"first  . . ."});
    QVERIFY(run.context.skipReminders);
    QCOMPARE(run.scalar(QStringLiteral("SELECT group_concat(ACCT_DTL_NM || TSK_CMPLTE) FROM ACCOUNT_DETAIL")).toString(),
             QStringLiteral("first-1,second0"));
}

void TestDetailScreens::screenshots() {
    TestHome home;
    Run run(home);
    run.context.database->exec(QStringLiteral(
        "INSERT INTO ACCOUNT_DETAIL (ACCT_KY, ACCT_DTL_NM, RMND_DT, TSK_CMPLTE, ACCT_DTL_DSC) VALUES "
        "(1, 'Renew the card', '2026-04-01', 0, 'Call the broker first'), (1, 'Tax form', '2026-03-01', -1, 'Filed'),"
        "(1, 'Beneficiary', NULL, NULL, 'Name the children')"));
    AccountDetailsWindow* details = run.openDetails();
    settle();
    // Neither the details window nor the main window may leave widgets out of sight or clash in
    // mnemonics; the names are printed on failure.
    QVERIFY2(outOfSight(&run.mdi()).isEmpty(), qPrintable(outOfSight(&run.mdi()).join(QLatin1Char('\n'))));
        QVERIFY2(mnemonicClashes(&run.mdi()).isEmpty(), qPrintable(mnemonicClashes(&run.mdi()).join(QLatin1Char('\n'))));
    QVERIFY(run.mdi().grab().save(QStringLiteral(SCREENSHOT_DIR "/account-details.png")));
    run.click(details, "addButton");
    const std::unique_ptr<RecurrenceDialog> recurrence = details->recurrenceDialog();
    RecurrenceDialog& dialog = *recurrence;
    // Evaluating with the dialog's default fields fills its date grid for the screenshot.
    run.click(&dialog, "evaluateButton");
    // The dialog is shown explicitly, since it is never exec'd and would otherwise grab as unlaid
    // out.
    dialog.show();
    settle();
    QVERIFY2(outOfSight(&dialog).isEmpty(), qPrintable(outOfSight(&dialog).join(QLatin1Char('\n'))));
    QVERIFY(dialog.grab().save(QStringLiteral(SCREENSHOT_DIR "/reminder-recurrence.png")));
    ReminderDialog window({1, 1, QStringLiteral("A Sample"), QStringLiteral("Renew the card"),
                        QStringLiteral("Call the broker first"), QDate(2026, 4, 1), 1});
    window.show();
    settle();
    QVERIFY2(outOfSight(&window).isEmpty(), qPrintable(outOfSight(&window).join(QLatin1Char('\n'))));
    QVERIFY(window.grab().save(QStringLiteral(SCREENSHOT_DIR "/reminder.png")));
}

// QTEST_MAIN supplies main() with the application object; the moc include is needed for the
// Q_OBJECT class in this .cpp.
QTEST_MAIN(TestDetailScreens)
#include "tst_detailscreens.moc"
