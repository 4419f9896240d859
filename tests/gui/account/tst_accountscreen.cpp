/*
 * GUI tests that drive the account screen of the running program through its widgets, found by
 * object name, and check what they show, what lands in the RATE and ACCOUNT tables, and which
 * questions and messages appear. Every test builds a fresh TestHome and a Run on it; Run starts
 * the program, then types and clicks the way a user would. Questions are answered from queues the
 * test fills before the action (dialogs.answers for buttons, dialogs.inputs for typed names), and
 * each message shown is recorded in dialogs.shown, so a test queues its answers first and reads
 * the texts afterwards. The program's modal dialogs are handled by lambdas queued on a zero-delay
 * timer, which run inside the dialog's own event loop. After changes to entries, ratesAreCurrent
 * confirms the stored rates equal a full recomputation.
 */
#include "Fixtures.h"
#include "ProgramRun.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "Visibility.h"
#include "core/accounts/AccountRowsModel.h"
#include "core/exchange/ImportProfiles.h"
#include "core/program/AppContext.h"
#include "core/rates/AccountRates.h"
#include "gui/account/AccountScreen.h"
#include "gui/account/ChartTab.h"
#include "gui/account/EntryTab.h"
#include "gui/account/ImportDialog.h"
#include "gui/account/ProjectionTab.h"
#include "gui/account/RateExplanationDialog.h"
#include "gui/account/RateTab.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/Startup.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/ChartParts.h"
#include "gui/widgets/ChartView.h"
#include "gui/widgets/TimeChart.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QChart>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QCategoryAxis>
#include <QHeaderView>
#include <QAbstractAxis>
#include <QLabel>
#include <QToolButton>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLineEdit>
#include <QSettings>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolTip>

#include <functional>

namespace {

// Harness over a started program: its constructor fails the test unless startup reported no error,
// and its helpers reach widgets of the account screen by object name, so each test reads like a
// user's steps.
struct Run : ProgramRun {
    // start.run() gives an empty optional when the program started without an error; any other
    // value fails the test before any widget is touched.
    explicit Run(const TestHome& home) : ProgramRun(home) { QCOMPARE(start.run(), std::nullopt); }
    AccountScreen& screen() { return *mdi().accountScreen(); }
    // Looks the child up under the account screen only, so menus and actions of the main window
    // are reached through mdi() instead. A missing name is recorded as a test failure that names
    // the object.
    template <class T> T* find(const char* name) {
        T* child = screen().findChild<T*>(QString::fromLatin1(name));
        if (!child)
            QTest::qFail(name, __FILE__, __LINE__);
        return child;
    }
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    // Clears the box first, so the typed text replaces what the box held; keyClicks sends real key
    // events, so the box's validators and key filters see each character.
    void type(const char* box, const QString& text) {
        QLineEdit* edit = find<QLineEdit>(box);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // Stored rates are exactly what a full recomputation gives.
    bool ratesAreCurrent() { return AccountRates(db(), context.log).refreshRates(context.currentAccountKey) == 0; }
    QString status() { return find<QStatusBar>("statusBar")->currentMessage(); }
    // Opens the calendar popup with a click, then emits the calendar's clicked signal for the
    // wanted date instead of paging through it month by month.
    void pickDate(const QDate& date) {
        QTest::mouseClick(screen().findChild<QWidget*>(QStringLiteral("calendarButton")), Qt::LeftButton);
        emit find<QCalendarWidget>("calendar")->clicked(date);
    }
    // Lists the account menu as shown, with " *" after the checked entry, so one comparison covers
    // order, mnemonics and which account is current; an ampersand in a name shows as && because a
    // single & marks a mnemonic.
    QStringList menuEntries() {
        QStringList texts;
        for (QAction* a : mdi().menu(QStringLiteral("openAccountMenu"))->actions())
            texts << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
        return texts;
    }
};

} // namespace

// QtTest runs each private slot as one test; the _data slot supplies the rows for the test of the
// same name.
class TestAccountScreen : public QObject {
    Q_OBJECT
private slots:
    void firstStartShowsTheSample();
    void addingAndEditingEntries();
    void typedEntriesAreStoredAsTyped_data();
    void typedEntriesAreStoredAsTyped();
    void entryQuestionsAndMessages();
    void deletingSeveralEntries();
    void checkingBalancesAndSearching();
    void accountCommands();
    void currencyOfAnAccount();
    void nothingStoredChangesUnasked();
    void typedEntryIsAskedAbout();
    void failedSaveKeepsTheTyping();
    void anAccountNamedNewAccountIsASavedOne();
    void draggedColumnWidthsAreKept();
    void exitWithAReadOnlyDataFolder();
    void closingKeepsTheScreenAndAccount();
    void mainWindowCommands();
    void projectionTab();
    void chartTab();
    void explainRate();
    void importAndExportEntries();
    void importProfiles();
    void reportOfTheEntryGrid();
    void busyIndicatorAfterHalfASecond();
    void screenshots();
    void firstSteps();
    void returnsPanel();
};

// Checks the sample account a fresh home opens on: title, menu, 31 entries with the newest first,
// and stored rates that match a recomputation.
void TestAccountScreen::firstStartShowsTheSample() {
    TestHome home;
    Run run(home);
    QCOMPARE(run.screen().windowTitle(), QStringLiteral("A Sample"));
    QCOMPARE(run.menuEntries(), QStringList{"&1 A Sample *"});
    // Both actions are off: the account screen is already shown, and the sample is a saved
    // account, so there is nothing to save as new.
    QVERIFY(!run.mdi().action(QStringLiteral("showAccountScreenAction"))->isEnabled());
    QVERIFY(!run.mdi().action(QStringLiteral("saveNewAccountAction"))->isEnabled());
    auto* grid = run.find<QTableView>("entryGrid");
    QCOMPARE(grid->model()->rowCount(), 31);
    // Column 0 is the date, 2 the balance and 3 the start rate; row 0 is the newest entry, whose
    // balance also fills the balance box.
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("9/30/2025"));
    QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("53,780.16"));
    QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("10.9"));
    QCOMPARE(run.find<QLineEdit>("balanceEdit")->text(), QStringLiteral("53,780.16"));
    QCOMPARE(run.find<QComboBox>("currencyBox")->currentText(), QStringLiteral("USD"));
    QVERIFY(run.ratesAreCurrent());
}

// Adds, saves, edits and cancels an entry, checking the stored amounts and the status line after
// each step.
void TestAccountScreen::addingAndEditingEntries() {
    TestHome home;
    Run run(home);
    run.click("addButton");
    // The date box is filled with the date the program proposes for a new entry, today as the test
    // home sees it.
    QCOMPARE(run.find<QLineEdit>("dateEdit")->text(), QStringLiteral("3/15/2026"));
    QCOMPARE(run.status(), QStringLiteral("Add date, investment, balance, comments and click on Save or Cancel."));
    run.type("investmentEdit", QStringLiteral("2500"));
    // What is typed stays as typed; a text that is no number is refused as a whole.
    run.type("balanceEdit", QStringLiteral("58,100.456x"));
    QCOMPARE(run.find<QLineEdit>("balanceEdit")->text(), QStringLiteral("58,100.456x"));
    run.type("commentEdit", QStringLiteral("Bonus paid in; it's here")); // no apostrophe
    QCOMPARE(run.find<QLineEdit>("commentEdit")->text(), QStringLiteral("Bonus paid in; its here"));
    run.click("saveButton");
    // Save refuses the whole text and leaves it in the box, so the user can correct it rather than
    // type it again.
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The balance is not a number. Type it as 1,234.56."));
    QCOMPARE(run.find<QLineEdit>("balanceEdit")->text(), QStringLiteral("58,100.456x"));
    run.type("balanceEdit", QStringLiteral("58,100.45"));
    // Ctrl+S saves, as everywhere.
    run.mdi().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&run.mdi()));
    QTest::keySequence(run.find<QLineEdit>("balanceEdit"), QKeySequence::Save);
    QCOMPARE(run.status(), QStringLiteral("The record has been saved."));
    // The outcome belongs to the entry saved: browsing on ends it.
    QTest::mouseClick(run.find<QToolButton>("nextButton"), Qt::LeftButton);
    QCOMPARE(run.status(), QString());
    QTest::mouseClick(run.find<QToolButton>("previousButton"), Qt::LeftButton);
    // Amounts are stored as integers scaled by 10,000: 2500 becomes 25000000 and 58,100.45 becomes
    // 581004500; FLG 0.0 marks an unchecked entry, and the comment keeps what the box accepted.
    QCOMPARE(run.scalar(QStringLiteral("SELECT PRNCPL || '/' || BLNCE || '/' || FLG || '/' || CMNT FROM RATE WHERE DT = '2026-03-15'")).toString(),
             QStringLiteral("25000000/581004500/0.0/Bonus paid in; its here"));
    // Saving also computed a rate for the new entry.
    QVERIFY(!run.scalar(QStringLiteral("SELECT RT FROM RATE WHERE DT = '2026-03-15'")).isNull());
    QVERIFY(run.ratesAreCurrent());

    // Edit the newest entry: its balance changes, its date stays.
    auto* grid = run.find<QTableView>("entryGrid");
    // After the save the new entry, being the newest, is the current row 0, so Edit works on it.
    QCOMPARE(grid->currentIndex().row(), 0);
    run.click("editButton");
    run.type("balanceEdit", QStringLiteral("59000"));
    // Return in the balance box saves the edit: 59000 is stored as 590000000.
    QTest::keyClick(run.find<QLineEdit>("balanceEdit"), Qt::Key_Return);
    QCOMPARE(run.scalar(QStringLiteral("SELECT BLNCE FROM RATE WHERE DT = '2026-03-15'")).toLongLong(), 590000000LL);
    QVERIFY(run.ratesAreCurrent());
    QVERIFY(run.find<QPushButton>("addButton")->isEnabled());

    // Escape drops an unfinished add.
    run.click("addButton");
    run.type("investmentEdit", QStringLiteral("1"));
    QTest::keyClick(run.find<QLineEdit>("investmentEdit"), Qt::Key_Escape);
    QCOMPARE(run.status(), QStringLiteral("The transaction has been canceled."));
    // 32 rows are the 31 sample entries plus the one added above; the canceled add wrote nothing.
    QCOMPARE(run.scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(), 32);
}

// Each row types one entry in one locale and gives either what must be stored and shown, or the
// message that refuses it.
void TestAccountScreen::typedEntriesAreStoredAsTyped_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("date"); // empty: the proposed date, today
    QTest::addColumn<QString>("investment");
    QTest::addColumn<QString>("balance");
    // "date:PRNCPL/BLNCE:shown" as stored and shown in grid and box, or the message shown
    QTest::addColumn<QString>("outcome");
    // Shared tail of the range messages: each amount is limited to plus or minus
    // 999,999,999,999.99.
    const QString range = QStringLiteral("must lie between -999,999,999,999.99 and 999,999,999,999.99.");
    // Worked row: 1.234,50 in German reads as 1234.50 and is stored as 12345000; the investment is
    // NULL, which the test's query shows as ~ through coalesce.
    QTest::newRow("German amount") << "de_DE" << "" << "" << "1.234,50" << "2026-03-15:~/12345000:1.234,50";
    QTest::newRow("German typed date") << "de_DE" << "04.07.2025" << "100" << "" << "2025-07-04:1000000/~:100,00";
    QTest::newRow("typed date") << "en_US" << "7/4/2025" << "100" << "" << "2025-07-04:1000000/~:100.00";
    // 999,999,999,999,999 lies far beyond the allowed range, so the message names the investment.
    QTest::newRow("too large") << "en_US" << "" << "999999999999999" << "100" << "The investment " + range;
    // The investment again lies above the range, so the investment's message is the one expected,
    // whatever the balance.
    QTest::newRow("overflowing pair") << "en_US" << "" << "922337203685477" << "-92233720368547"
                                      << "The investment " + range;
    QTest::newRow("lone minus") << "en_US" << "" << "" << "-" << "The balance is not a number. Type it as 1,234.56.";
    // In German the comma is the decimal mark, so 1,234.50 does not read as a number, and the hint
    // shows the German form.
    QTest::newRow("English style in German") << "de_DE" << "" << "" << "1,234.50"
                                             << "The balance is not a number. Type it as 1.234,56.";
    QTest::newRow("exponent") << "en_US" << "" << "" << "1e5" << "The balance is not a number. Type it as 1,234.56.";
    // These date rows are all refused: a day the month does not have, a date without its year, and
    // a year the date box does not accept.
    QTest::newRow("impossible date") << "en_US" << "2/31/2023" << "100" << "" << "The date format is incorrect.";
    QTest::newRow("partial date") << "en_US" << "11/25/" << "100" << "" << "The date format is incorrect.";
    QTest::newRow("no such year") << "en_US" << "11/25/-4714" << "100" << "" << "The date format is incorrect.";
}

void TestAccountScreen::typedEntriesAreStoredAsTyped() {
    QFETCH(QString, locale);
    QFETCH(QString, date);
    QFETCH(QString, investment);
    QFETCH(QString, balance);
    QFETCH(QString, outcome);
    TestHome home; // in English
    // The default locale decides how amounts and dates are read and shown; the scope guard puts
    // English (United States) back when the test returns, also after a failed check, so later
    // tests are unaffected.
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); });
    Run run(home);
    run.click("addButton");
    if (!date.isEmpty())
        run.type("dateEdit", date);
    run.type("investmentEdit", investment);
    run.type("balanceEdit", balance);
    run.click("saveButton");
    // An outcome with no colon is a message: its second section is empty, and the branch checks
    // that the refusal left everything as it was.
    const QString stored = outcome.section(QLatin1Char(':'), 1, 1);
    if (stored.isEmpty()) {
        QCOMPARE(run.dialogs.texts().last(), outcome);
        // Still the 31 sample entries, the add still open, and the typed texts still in their
        // boxes.
        QCOMPARE(run.scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(), 31);
        QCOMPARE(run.screen().entryTab()->mode(), EntryTab::Mode::AddNew);
        QCOMPARE(run.find<QLineEdit>("balanceEdit")->text(), balance);
        if (!date.isEmpty())
            QCOMPARE(run.find<QLineEdit>("dateEdit")->text(), date);
        return;
    }
    // The first section of the outcome is the ISO date the entry is stored under; coalesce turns a
    // NULL amount into ~ so a missing side compares as text.
    QCOMPARE(run.scalar(QStringLiteral("SELECT coalesce(PRNCPL, '~') || '/' || coalesce(BLNCE, '~') FROM RATE WHERE DT = ?"),
                        {outcome.section(QLatin1Char(':'), 0, 0)}).toString(),
             stored);
    QVERIFY(run.ratesAreCurrent());
    auto* grid = run.find<QTableView>("entryGrid");
    // Column 1 holds the investment and column 2 the balance; a row typed with only an investment
    // is checked in column 1.
    const int column = balance.isEmpty() ? 1 : 2;
    QCOMPARE(grid->model()->index(grid->currentIndex().row(), column).data().toString(), outcome.section(QLatin1Char(':'), 2));
    // The box then holds the amount as the grid shows it, formatted for the locale, such as 100,00
    // in German.
    QCOMPARE(run.find<QLineEdit>(balance.isEmpty() ? "investmentEdit" : "balanceEdit")->text(), outcome.section(QLatin1Char(':'), 2));
}

// Covers the refusals and questions of Save: no amounts, a date that already has an entry, a first
// entry with only a balance, and Cancel on a question.
void TestAccountScreen::entryQuestionsAndMessages() {
    TestHome home;
    Run run(home);
    // Both amounts empty: a message, and the add goes on.
    run.click("addButton");
    // An investment of 0 with no balance counts as no amount at all.
    run.type("investmentEdit", QStringLiteral("0"));
    run.click("saveButton");
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("Please enter investment and/or balance amount."));
    // Save stays enabled, so the add is still open.
    QVERIFY(run.find<QPushButton>("saveButton")->isEnabled());

    // A date that has an entry: replace it, after OK.
    run.pickDate(QDate(2025, 9, 30));
    run.type("balanceEdit", QStringLiteral("54000"));
    // The answer is queued before the click, because the question is asked during the click.
    run.dialogs.answers.append(Dialogs::Answer::Ok);
    run.click("saveButton");
    QCOMPARE(run.dialogs.texts().last(),
             QStringLiteral("A record for this date already exists. Do you want to replace it?"));
    QCOMPARE(run.dialogs.shown.last().defaultButton, Dialogs::Answer::Cancel); // replacing is never the default
    // One row for that date, holding the new balance 54000 as 540000000, shows the entry was
    // replaced rather than added.
    QCOMPARE(run.scalar(QStringLiteral("SELECT count(*) || '/' || max(BLNCE) FROM RATE WHERE DT = '2025-09-30'")).toString(),
             QStringLiteral("1/540000000"));
    QVERIFY(run.ratesAreCurrent());

    // A new account's first entry with only a balance: it becomes the investment too.
    run.mdi().action(QStringLiteral("newAccountAction"))->trigger();
    QCOMPARE(run.screen().windowTitle(), QStringLiteral("New Account"));
    run.click("addButton");
    run.type("balanceEdit", QStringLiteral("1000"));
    run.dialogs.answers.append(Dialogs::Answer::Ok);
    run.click("saveButton");
    QVERIFY(run.dialogs.texts().last().startsWith(QStringLiteral(" Since this is the earliest record for this account")));
    // After OK the balance 1000 is stored as 10000000 in both PRNCPL and BLNCE.
    QCOMPARE(run.scalar(QStringLiteral("SELECT PRNCPL || '/' || BLNCE || '/' || RT FROM RATE WHERE ACCT_KY = ?"),
                        {run.context.currentAccountKey}).toString(),
             QStringLiteral("10000000/10000000/--"));
    // Cancel goes back to the typing, nothing written.
    run.click("addButton");
    // A date before the account's only entry, so it would again be the earliest and the same
    // question comes.
    run.pickDate(QDate(2025, 1, 1));
    run.type("balanceEdit", QStringLiteral("900"));
    run.dialogs.answers.append(Dialogs::Answer::Cancel);
    run.click("saveButton");
    // The count stays at 1: Cancel wrote nothing.
    QCOMPARE(run.scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE ACCT_KY = ?"), {run.context.currentAccountKey}).toInt(), 1);
    QCOMPARE(run.status(), QStringLiteral("The entry has not been saved."));
    QCOMPARE(run.screen().entryTab()->mode(), EntryTab::Mode::AddNew);
    QCOMPARE(run.find<QLineEdit>("balanceEdit")->text(), QStringLiteral("900"));
}

// Deletes three entries at once from a multi-row selection, then one, checking the question's
// count, its default button and the grid afterwards.
void TestAccountScreen::deletingSeveralEntries() {
    TestHome home;
    Run run(home);
    auto* grid = run.find<QTableView>("entryGrid");
    // Rows 1 to 3: 3/14/2025 (investment and balance), 12/31/2024 (checked), 9/16/2024.
    grid->selectionModel()->clearSelection();
    // Select with Rows adds whole rows without replacing the selection, so the loop ends with rows
    // 1 to 3 selected.
    for (int row = 1; row <= 3; ++row)
        grid->selectionModel()->select(grid->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The Delete key on the grid asks the same question as the button.
    run.dialogs.answers.append(Dialogs::Answer::No);
    // The key reaches the grid only when its window is active and the grid has focus.
    QApplication::setActiveWindow(&run.mdi());
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("Do you really wish to delete 3 records?"));
    // No is the default button, so pressing Enter on the question deletes nothing.
    QCOMPARE(run.dialogs.shown.last().defaultButton, Dialogs::Answer::No);
    // The No answer kept all 31 entries.
    QCOMPARE(run.scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(), 31);

    run.dialogs.answers.append(Dialogs::Answer::Yes);
    run.click("deleteButton");
    QCOMPARE(run.status(), QStringLiteral("3 records have been deleted."));
    // 31 less 3 leaves 28 rows, and the current row stays at index 1.
    QCOMPARE(grid->model()->rowCount(), 28);
    QCOMPARE(grid->currentIndex().row(), 1);
    QVERIFY(run.ratesAreCurrent());

    grid->selectRow(0);
    run.dialogs.answers.append(Dialogs::Answer::Yes);
    run.click("deleteButton");
    // With one record the question uses the singular, and so does the status.
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("Do you really wish to delete 1 record?"));
    QCOMPARE(run.status(), QStringLiteral("1 record has been deleted."));
    QVERIFY(run.ratesAreCurrent());
}

// Checks and unchecks a balance in the rate grid and follows the stored flags, then searches
// comments and switches the list between all and checked items.
void TestAccountScreen::checkingBalancesAndSearching() {
    TestHome home;
    Run run(home);
    run.find<QTabWidget>("tabs")->setCurrentIndex(AccountScreen::Rates);
    auto* grid = run.find<QTableView>("rateGrid");
    QAbstractItemModel* model = grid->model();
    // The sum of every investment in the sample.
    QCOMPARE(run.find<QLineEdit>("totalInvestmentEdit")->text(), QStringLiteral("34,000.00"));

    // Row 10 is the 6/30/2022 balance; check it, then uncheck it.
    QCOMPARE(model->index(10, 1).data().toString(), QStringLiteral("6/30/2022"));
    // RT_FLG is read first so the uncheck can be shown to put it back exactly.
    const QString before = run.scalar(QStringLiteral("SELECT RT_FLG FROM RATE WHERE DT = '2022-06-30'")).toString();
    // setData on the check-state role acts like a click on the box; true means the model accepted
    // it.
    QVERIFY(model->setData(model->index(10, 0), Qt::Checked, Qt::CheckStateRole));
    // A checked entry stores FLG -1, an unchecked one 0.0.
    QCOMPARE(run.scalar(QStringLiteral("SELECT FLG FROM RATE WHERE DT = '2022-06-30'")).toDouble(), -1.0);
    QVERIFY(run.scalar(QStringLiteral("SELECT RT_FLG FROM RATE WHERE DT = '2022-06-30'")).toString() != before);
    QCOMPARE(model->index(10, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(run.ratesAreCurrent());
    QVERIFY(model->setData(model->index(10, 0), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(run.scalar(QStringLiteral("SELECT FLG || '/' || RT_FLG FROM RATE WHERE DT = '2022-06-30'")).toString(),
             QStringLiteral("0.0/") + before);

    // An investment without a balance has no box.
    QCOMPARE(model->index(11, 1).data().toString(), QStringLiteral("1/14/2022"));
    // A row without a balance has no check state, so no box is drawn, and setData on it is
    // refused.
    QVERIFY(!model->index(11, 0).data(Qt::CheckStateRole).isValid());
    QVERIFY(!model->setData(model->index(11, 0), Qt::Checked, Qt::CheckStateRole));

    // Search: a word beginning with the text, again and again, then from the top.
    run.type("commentSearchEdit", QStringLiteral("state"));
    QStringList found;
    // Each Go moves to the next comment with a word that starts with the text; three clicks give
    // three different comments in grid order.
    for (int i = 0; i < 3; ++i) {
        run.click("searchButton");
        found << model->index(grid->currentIndex().row(), 6).data().toString();
    }
    QCOMPARE(found, (QStringList{"Third-quarter statement", "Deposit and statement on the same day", "Year-end statement; fees lowered to 0.1%"}));
    // The search leaves the cursor in column 6, the comment column.
    QCOMPARE(grid->currentIndex().column(), 6);
    // Inside a word is no match: the pointer stays.
    run.type("commentSearchEdit", QStringLiteral("ear"));
    run.click("searchButton");
    // A search that finds nothing leaves the current row where the last match put it, row 2, and
    // says so in the status line.
    QCOMPARE(grid->currentIndex().row(), 2);
    QCOMPARE(run.status(), QStringLiteral("No comment has \"ear\"."));
    // A percent sign must find a comment that contains one.
    run.type("commentSearchEdit", QStringLiteral("%"));
    run.click("searchButton");
    QVERIFY(model->index(grid->currentIndex().row(), 6).data().toString().contains(QLatin1Char('%')));
    run.type("commentSearchEdit", QStringLiteral("state"));
    run.click("searchButton");
    // When the matches run out the search starts again from the top, and the status names the row
    // found.
    QCOMPARE(run.status(), QStringLiteral("Found in row 1; Go finds the next."));

    // Another list: the row found is no longer that row.
    run.find<QRadioButton>("checkedItemsOption")->click();
    QCOMPARE(run.status(), QString());
    // Only the 3 checked entries remain, and the check-box column is hidden in that list.
    QCOMPARE(model->rowCount(), 3);
    QVERIFY(grid->isColumnHidden(0));
    run.find<QRadioButton>("allItemsOption")->click();
    QCOMPARE(model->rowCount(), 31);
    QVERIFY(!grid->isColumnHidden(0));
}

// Runs the account menu: saving a new account under a name, renaming, switching, deleting, and
// account details of an unsaved account.
void TestAccountScreen::accountCommands() {
    TestHome home;
    Run run(home);
    MainWindow& mdi = run.mdi();
    mdi.action(QStringLiteral("newAccountAction"))->trigger();
    QVERIFY(mdi.action(QStringLiteral("saveNewAccountAction"))->isEnabled());
    QVERIFY(!mdi.action(QStringLiteral("deleteAccountAction"))->isEnabled());
    // Saving: the rules, then a name.
    run.dialogs.inputs.append(QStringLiteral("a sample"));
    run.dialogs.inputs.append(QStringLiteral("new ACCOUNT"));
    run.dialogs.inputs.append(QStringLiteral("|"));
    run.dialogs.inputs.append(QStringLiteral("  Bonds  "));
    mdi.action(QStringLiteral("saveNewAccountAction"))->trigger();
    // The name check ignores case: "a sample" clashes with "A Sample" and "new ACCOUNT" with the
    // reserved name; "  Bonds  " is stored trimmed, as the title shows.
    QCOMPARE(run.dialogs.texts(), (QStringList{
        "Enter account name of your choice.", "An account named a sample already exists.\r\nChoose another name.",
        "Enter account name of your choice.", "An account cannot be named New Account.\r\nChoose another name.",
        "Enter account name of your choice.", "An account cannot be named |.\r\nChoose another name.",
        "Enter account name of your choice."}));
    QCOMPARE(run.screen().windowTitle(), QStringLiteral("Bonds"));
    // The new account is listed second and checked as current.
    QCOMPARE(run.menuEntries(), (QStringList{"&1 A Sample", "&2 Bonds *"}));
    // The saved account took the currency the box showed, USD.
    QCOMPARE(run.scalar(QStringLiteral("SELECT CRRNCY_CD FROM ACCOUNT WHERE ACCT_NM = 'Bonds'")).toString(),
             QStringLiteral("USD"));

    // Renaming keeps quotes, percent signs and non-ASCII letters as typed.
    run.dialogs.inputs.append(QStringLiteral("Öl & Gas's \"100%\""));
    mdi.action(QStringLiteral("renameAccountAction"))->trigger();
    QCOMPARE(run.screen().windowTitle(), QStringLiteral("Öl & Gas's \"100%\""));
    // Renaming an account to a case variant of its own name is allowed.
    run.dialogs.inputs.append(QStringLiteral("öL & gAS's \"100%\""));
    mdi.action(QStringLiteral("renameAccountAction"))->trigger();
    QCOMPARE(run.screen().windowTitle(), QStringLiteral("öL & gAS's \"100%\""));
    // The & in the name is doubled in the menu so it is not taken as a mnemonic.
    QCOMPARE(run.menuEntries(), (QStringList{"&1 A Sample", "&2 öL && gAS's \"100%\" *"}));

    // Switching accounts.
    mdi.menu(QStringLiteral("openAccountMenu"))->actions().at(0)->trigger();
    QCOMPARE(run.screen().windowTitle(), QStringLiteral("A Sample"));
    QCOMPARE(run.find<QTableView>("entryGrid")->model()->rowCount(), 31);
    // Switching loads the sample's 31 entries and the full currency list.
    QCOMPARE(run.find<QComboBox>("currencyBox")->count(), 150);

    // Deleting: with entries, No keeps it, Yes removes it; without, no question.
    run.dialogs.answers.append(Dialogs::Answer::No);
    mdi.action(QStringLiteral("deleteAccountAction"))->trigger();
    QCOMPARE(run.scalar(QStringLiteral("SELECT count(*) FROM ACCOUNT")).toInt(), 2);
    run.dialogs.answers.append(Dialogs::Answer::Yes);
    mdi.action(QStringLiteral("deleteAccountAction"))->trigger();
    // After the current account is deleted, the screen shows the other saved account.
    QCOMPARE(run.screen().windowTitle(), QStringLiteral("öL & gAS's \"100%\""));
    // The number of messages so far; the next delete must add none, because that account has no
    // entries.
    const int shown = run.dialogs.shown.size();
    mdi.action(QStringLiteral("deleteAccountAction"))->trigger();
    QCOMPARE(run.dialogs.shown.size(), shown);
    QCOMPARE(run.screen().windowTitle(), QStringLiteral("New Account"));
    // With no saved account left, the screen shows a new account and the account menu is disabled.
    QVERIFY(!mdi.menu(QStringLiteral("openAccountMenu"))->isEnabled());
    QCOMPARE(run.scalar(QStringLiteral("SELECT group_concat(ACCT_NM) FROM ACCOUNT")).toString(), QStringLiteral("|"));

    // Account details of an unsaved account: a message only.
    mdi.action(QStringLiteral("accountDetailsAction"))->trigger();
    QCOMPARE(run.dialogs.texts().last(),
             QStringLiteral("You need to first save the New Account, \r\nbefore you write or browse account detail."));
}

// Changing the currency of a saved account asks first and stores only on Yes; a new account keeps
// its pick until it is saved.
void TestAccountScreen::currencyOfAnAccount() {
    TestHome home;
    Run run(home);
    auto* box = run.find<QComboBox>("currencyBox");
    // setCurrentIndex alone does not emit activated, the signal of a user's choice, so the lambda
    // emits it itself.
    const auto pick = [box](const char* code) {
        box->setCurrentIndex(box->findText(QLatin1String(code)));
        emit box->activated(box->currentIndex());
    };
    const QString stored = QStringLiteral("SELECT CRRNCY_CD FROM ACCOUNT WHERE ACCT_NM = 'A Sample'");
    // A saved account: the pick is stored once the user confirms it.
    run.dialogs.answers.append(Dialogs::Answer::No);
    pick("UYU");
    QCOMPARE(run.dialogs.texts().last(),
             QStringLiteral("Change the currency of this account from USD to UYU?\r\nIts amounts stay as they are."));
    // No keeps the stored code and puts the box back to USD.
    QCOMPARE(run.scalar(stored).toString(), QStringLiteral("USD"));
    QCOMPARE(box->currentText(), QStringLiteral("USD"));
    run.dialogs.answers.append(Dialogs::Answer::Yes);
    pick("GBP");
    QCOMPARE(run.scalar(QStringLiteral("SELECT CRRNCY_CD FROM ACCOUNT WHERE ACCT_NM = 'A Sample'")).toString(),
             QStringLiteral("GBP"));
    QCOMPARE(run.status(), QStringLiteral("The currency of this account is now GBP."));

    // A new account keeps its pick through its first entry and is saved in it.
    run.mdi().action(QStringLiteral("newAccountAction"))->trigger();
    // A new account starts with USD, whatever the previous account had.
    QCOMPARE(box->currentText(), QStringLiteral("USD"));
    pick("EUR");
    run.click("addButton");
    run.type("investmentEdit", QStringLiteral("100"));
    run.click("saveButton");
    // Saving the first entry did not reset the pick.
    QCOMPARE(box->currentText(), QStringLiteral("EUR"));
    run.dialogs.inputs.append(QStringLiteral("Euro fund"));
    run.mdi().action(QStringLiteral("saveNewAccountAction"))->trigger();
    QCOMPARE(run.scalar(QStringLiteral("SELECT CRRNCY_CD FROM ACCOUNT WHERE ACCT_NM = 'Euro fund'")).toString(),
             QStringLiteral("EUR"));
    QCOMPARE(box->currentText(), QStringLiteral("EUR"));
}

// Keys on the entry grid and on the currency box must store nothing without a confirmed question.
void TestAccountScreen::nothingStoredChangesUnasked() {
    TestHome home;
    Run run(home);
    const QString stored = QStringLiteral("SELECT CRRNCY_CD FROM ACCOUNT WHERE ACCT_NM = 'A Sample'");
    // The keyboard starts on the entries, where Down only moves.
    QCOMPARE(run.screen().focusWidget(), run.find<QTableView>("entryGrid"));
    QTest::keyClick(run.screen().focusWidget(), Qt::Key_Down);
    // Keys on the currency box ask before anything is stored.
    auto* box = run.find<QComboBox>("currencyBox");
    // Four No answers, enough for the Down key and each of the three letters should each ask; they
    // are cleared afterwards so none is left over.
    run.dialogs.answers = {Dialogs::Answer::No, Dialogs::Answer::No, Dialogs::Answer::No, Dialogs::Answer::No};
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClicks(box, QStringLiteral("XQZ"));
    run.dialogs.answers.clear();
    QCOMPARE(run.scalar(stored).toString(), QStringLiteral("USD"));
    QCOMPARE(box->currentText(), QStringLiteral("USD"));
    // Every question shown was a currency question, so no other change was proposed.
    for (const Dialogs::Message& asked : run.dialogs.shown)
        QVERIFY(asked.text.startsWith(QStringLiteral("Change the currency of this account from USD to ")));
}

// Leaves an unfinished add in five ways, answering Cancel to the save question each time; the
// typing, the account and the tab must stay.
void TestAccountScreen::typedEntryIsAskedAbout() {
    TestHome home;
    Run run(home);
    const QString question = QStringLiteral("Do you want to save the current transaction?");
    // The values typingKept compares after each way out.
    const auto startTyping = [&run] {
        run.click("addButton");
        run.type("investmentEdit", QStringLiteral("250"));
        run.type("commentEdit", QStringLiteral("Typed, not saved"));
    };
    const auto typingKept = [&run] {
        return run.screen().entryTab()->mode() == EntryTab::Mode::AddNew &&
               run.find<QLineEdit>("investmentEdit")->text() == QLatin1String("250") &&
               run.find<QLineEdit>("commentEdit")->text() == QLatin1String("Typed, not saved");
    };
    startTyping();
    // Each way pairs a label, used in failure messages, with the action that leaves the entry.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Exit", [&run] { run.mdi().action(QStringLiteral("exitAction"))->trigger(); }},
        {"closing the window", [&run] { run.mdi().close(); }},
        {"another screen", [&run] { run.mdi().action(QStringLiteral("showConsolidatedScreenAction"))->trigger(); }},
        {"New Account", [&run] { run.mdi().action(QStringLiteral("newAccountAction"))->trigger(); }},
        {"another tab", [&run] { run.find<QTabWidget>("tabs")->setCurrentIndex(AccountScreen::Rates); }},
    };
    for (const auto& [way, leave] : ways) {
        // One Cancel per way, queued before the action asks.
        run.dialogs.answers.append(Dialogs::Answer::Cancel);
        leave();
        QVERIFY2(run.dialogs.texts().last() == question, way);
        QVERIFY2(typingKept(), way);
        // Even Exit and closing the window leave the main window and its account screen open after
        // Cancel.
        QVERIFY2(run.mdi().isVisible() && run.mdi().accountScreen(), way);
        QCOMPARE(run.screen().windowTitle(), QStringLiteral("A Sample"));
        QCOMPARE(run.screen().currentTab(), int(AccountScreen::Entries));
    }
    // Yes saves it on the way out.
    run.dialogs.answers.append(Dialogs::Answer::Yes);
    run.mdi().action(QStringLiteral("newAccountAction"))->trigger();
    QCOMPARE(run.scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE CMNT = 'Typed, not saved'")).toInt(), 1);
    QCOMPARE(run.screen().windowTitle(), QStringLiteral("New Account"));
}

// A Save into a read-only database folder fails with a message, and the add with its typing stays
// so the same Save can be repeated.
void TestAccountScreen::failedSaveKeepsTheTyping() {
    TestHome home;
    Run run(home);
    run.click("addButton");
    run.type("investmentEdit", QStringLiteral("250"));
    run.type("commentEdit", QStringLiteral("Kept"));
    UnprivilegedFiles asUser(home.path());
    const QString folder = home.paths().databaseDir();
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    run.click("saveButton");
    // Write permission comes back right after the click and before any check, so a failing check
    // cannot leave the folder read-only.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Told in words: what was not done, why, what to do; the engine's text is logged.
    QCOMPARE(run.dialogs.shown.last().caption, QStringLiteral("Tamarindledger"));
    // The message names the folder and what the user can do.
    QCOMPARE(run.dialogs.shown.last().text,
             QStringLiteral("The entry was not saved: the folder %1 is read-only. Make it writable, or start the "
                            "program with another home.").arg(folder));
    // The database's own error text goes to the error log, not into the message.
    QVERIFY(fileBytes(home.paths().errorLog()).contains("readonly database"));
    QCOMPARE(run.screen().entryTab()->mode(), EntryTab::Mode::AddNew);
    QCOMPARE(run.find<QLineEdit>("investmentEdit")->text(), QStringLiteral("250"));
    QCOMPARE(run.find<QLineEdit>("commentEdit")->text(), QStringLiteral("Kept"));
    // Once the folder can be written again, the same Save lands.
    run.click("saveButton");
    QCOMPARE(run.scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE CMNT = 'Kept'")).toInt(), 1);
}

// A column widened by dragging keeps its width across a restart, while widths the program sets
// itself are not stored.
void TestAccountScreen::draggedColumnWidthsAreKept() {
    TestHome home;
    {
        Run run(home);
        QHeaderView* header = run.find<QTableView>("entryGrid")->horizontalHeader();
        // Drag the border of the Investment column 40 pixels to the right.
        const int border = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
        const int before = header->sectionSize(1);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(border, 5));
        QTest::mouseMove(header->viewport(), QPoint(border + 40, 5));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(border + 40, 5));
        QCOMPARE(header->sectionSize(1), before + 40);
        // Closing writes the window settings; the inner scope ends this run before the next one
        // starts on the same home.
        QVERIFY(run.mdi().close());
    }
    Run next(home);
    QHeaderView* header = next.find<QTableView>("entryGrid")->horizontalHeader();
    const int dragged = header->sectionSize(1);
    // resizeColumnToContents gives the width the column has without a stored drag, so the kept
    // width is that plus the 40 pixels dragged.
    next.find<QTableView>("entryGrid")->resizeColumnToContents(1);
    QCOMPARE(dragged, header->sectionSize(1) + 40);

    // Widths the program sets while a button is held down elsewhere are no drags.
    next.find<QTabWidget>("tabs")->setCurrentIndex(AccountScreen::Projection);
    QPushButton* make = next.find<QPushButton>("makeProjectionButton");
    // Holds the left button down on a button, so a mouse button is down while makeProjection sets
    // column widths.
    QTest::mousePress(make, Qt::LeftButton);
    QVERIFY(QGuiApplication::mouseButtons() & Qt::LeftButton);
    next.screen().projectionTab()->makeProjection();
    QTest::mouseRelease(make, Qt::LeftButton);
    // The settings file has no entry for the projection grid, so the widths set by the program
    // were not taken as a drag.
    QVERIFY(!QString::fromLatin1(fileBytes(home.paths().windowSettings())).contains(QLatin1String("projectionGrid")));
}

// A saved account renamed New Account is still treated as saved: details stay available, and
// closing marks it last visited without asking to save it.
void TestAccountScreen::anAccountNamedNewAccountIsASavedOne() {
    TestHome home;
    Run run(home);
    // An account inserted straight into the table, then listed so the menu shows it second.
    run.db().exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY, CRRNCY_CD) VALUES ('Bonds', 'bonds', 'USD')"));
    run.screen().listAccounts();
    run.mdi().menu(QStringLiteral("openAccountMenu"))->actions().at(1)->trigger();
    run.dialogs.inputs.append(QStringLiteral("New Account"));
    run.mdi().action(QStringLiteral("renameAccountAction"))->trigger();
    QCOMPARE(run.screen().windowTitle(), QStringLiteral("New Account"));
    QVERIFY(run.mdi().action(QStringLiteral("accountDetailsAction"))->isEnabled());
    QVERIFY(run.mdi().close());
    // LST_VST -1 marks the account visited last.
    QCOMPARE(run.scalar(QStringLiteral("SELECT ACCT_NM FROM ACCOUNT WHERE LST_VST = -1")).toString(),
             QStringLiteral("New Account"));
    QVERIFY(!run.dialogs.texts().contains(QStringLiteral("Do you want to save this account?")));
}

// Exit with a read-only database folder: the exit's writes fail, each failure is told, and the
// program still ends.
void TestAccountScreen::exitWithAReadOnlyDataFolder() {
    TestHome home;
    Run run(home);
    // So that the exit has the last visited account to write.
    run.db().exec(QStringLiteral("UPDATE ACCOUNT SET LST_VST = 0"));
    UnprivilegedFiles asUser(home.path());
    const QString folder = home.paths().databaseDir();
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    run.mdi().action(QStringLiteral("exitAction"))->trigger();
    // Permission comes back before any check, so a failing check cannot leave the folder
    // read-only.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // The writes of the exit fail, are told, and the program still ends.
    QVERIFY(!run.dialogs.shown.isEmpty());
    for (const Dialogs::Message& message : run.dialogs.shown)
        QVERIFY2(message.text.contains(QStringLiteral(" is read-only. Make it writable")), qPrintable(message.text));
    // The main window is hidden even though the writes failed.
    QVERIFY(!run.mdi().isVisible());
}

// Close and Exit both remember the account, the screen and the window's size for the next start.
void TestAccountScreen::closingKeepsTheScreenAndAccount() {
    TestHome home;
    {
        Run run(home);
        // This name is used later, when the close asks to save the new account and Yes is
        // answered.
        run.dialogs.inputs.append(QStringLiteral("Pension"));
        run.mdi().action(QStringLiteral("newAccountAction"))->trigger();
        run.click("addButton");
        run.type("investmentEdit", QStringLiteral("500"));
        run.type("balanceEdit", QStringLiteral("500"));
        run.click("saveButton");
        run.mdi().resize(1000, 650);
        // Closing with the new account unsaved asks to save it.
        run.dialogs.answers.append(Dialogs::Answer::Yes);
        QVERIFY(run.mdi().close());
        QVERIFY(run.dialogs.texts().contains(QStringLiteral("Do you want to save this account?")));
        // StrtupFrm holds the screen the next start opens on.
        QCOMPARE(run.scalar(QStringLiteral("SELECT StrtupFrm FROM APPLICATION")).toString(),
                 storedScreenName(StartupScreen::Account));
    }
    Run next(home);
    QCOMPARE(next.screen().windowTitle(), QStringLiteral("Pension"));
    QCOMPARE(next.mdi().size(), QSize(1000, 650)); // as the user left it
    QCOMPARE(next.menuEntries(), (QStringList{"&1 A Sample", "&2 Pension *"}));

    // Exit does what the close box does: the account and the screen are remembered.
    next.context.database->exec(QStringLiteral("UPDATE APPLICATION SET StrtupFrm = ?"),
                                {storedScreenName(StartupScreen::Currency)});
    // The startup screen was first set to another value, and the sample is chosen, so the checks
    // after Exit show that Exit wrote both the screen and the last visited account.
    next.mdi().menu(QStringLiteral("openAccountMenu"))->actions().at(0)->trigger();
    next.mdi().action(QStringLiteral("exitAction"))->trigger();
    QCOMPARE(next.scalar(QStringLiteral("SELECT StrtupFrm FROM APPLICATION")).toString(),
             storedScreenName(StartupScreen::Account));
    QCOMPARE(next.scalar(QStringLiteral("SELECT ACCT_NM FROM ACCOUNT WHERE LST_VST = -1")).toString(),
             QStringLiteral("A Sample"));
}

// Checks what the main window takes from the current tab, help topic and report grid, and its
// other commands: leaving an add, refreshing rates, the memo, the data folder and the menus per
// screen.
void TestAccountScreen::mainWindowCommands() {
    TestHome home;
    Run run(home);
    MainWindow& mdi = run.mdi();
    auto* tabs = run.find<QTabWidget>("tabs");
    const QStringList topics = {"getting_started.htm#accountscreen", "getting_started.htm#tab2",
                                "getting_started.htm#tab3"};
    const QStringList grids = {"entryGrid", "rateGrid", "projectionGrid"};
    const QStringList titles = {"Account: A Sample", "Account: A Sample", "Future Projection"};
    // Tabs 0 to 2 are entries, rates and projection; each pairs by index with its help topic, grid
    // and report title.
    for (int tab = 0; tab < 3; ++tab) {
        tabs->setCurrentIndex(tab);
        QCOMPARE(mdi.helpTopic(), topics[tab]);
        QCOMPARE(mdi.reportTarget()->grid, grids[tab]);
        QCOMPARE(mdi.reportTarget()->title, titles[tab]);
    }
    // While account details are active they decide help and report instead of the tab.
    run.context.detailsActive = true;
    QCOMPARE(mdi.helpTopic(), QStringLiteral("getting_started.htm#accountdetail"));
    QCOMPARE(mdi.reportTarget()->grid, QStringLiteral("itemGrid"));

    // Leaving the entry tab asks about an unfinished add; No drops it.
    tabs->setCurrentIndex(0);
    run.click("addButton");
    run.dialogs.answers.append(Dialogs::Answer::No);
    // Leaving the entry tab with an add open asks; No drops the add and the entry tab goes back to
    // browsing.
    tabs->setCurrentIndex(1);
    QCOMPARE(run.screen().entryTab()->mode(), EntryTab::Mode::Browse);

    // Refresh puts back rates that went missing.
    tabs->setCurrentIndex(0);
    // Clears every rate so the refresh has them all to compute again.
    run.db().exec(QStringLiteral("UPDATE RATE SET RT = NULL, RT_FLG = NULL"));
    run.click("refreshRatesButton");
    QCOMPARE(run.status(), QStringLiteral("The rate data for this account has been refreshed."));
    QCOMPARE(run.scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE BLNCE IS NOT NULL AND RT IS NULL")).toInt(), 0);
    QVERIFY(run.ratesAreCurrent());

    // The memo is made once; the database folder opens only on Yes.
    mdi.action(QStringLiteral("openMemoAction"))->trigger();
    // The first open creates the memo with its default text; the second leaves the user's text in
    // place.
    QCOMPARE(fileBytes(home.path() + QStringLiteral("/memo.txt")), QByteArray("This space can be used as memo.\n"));
    writeFile(home.path() + QStringLiteral("/memo.txt"), "mine");
    mdi.action(QStringLiteral("openMemoAction"))->trigger();
    QCOMPARE(fileBytes(home.path() + QStringLiteral("/memo.txt")), QByteArray("mine"));
    run.dialogs.answers.append(Dialogs::Answer::No);
    mdi.action(QStringLiteral("openDatabaseDirectoryAction"))->trigger();
    // The question names the data file; No leaves the folder unopened.
    QVERIFY(run.dialogs.texts().last().startsWith(QStringLiteral("The data file is ") + home.paths().dataFile()));

    // Menus follow the screen.
    mdi.setMenusFor(StartupScreen::Currency);
    QVERIFY(!mdi.action(QStringLiteral("showCurrencyScreenAction"))->isEnabled());
    QVERIFY(!mdi.menu(QStringLiteral("accountMenu"))->menuAction()->isEnabled());
    mdi.setMenusFor(StartupScreen::Account);
    QVERIFY(mdi.action(QStringLiteral("showCurrencyScreenAction"))->isEnabled());
    QVERIFY(!mdi.action(QStringLiteral("showAccountScreenAction"))->isEnabled());
    QVERIFY(mdi.menu(QStringLiteral("accountMenu"))->menuAction()->isEnabled());
}

// Fills the projection inputs from the newest entry, refuses bad inputs, then makes projections of
// 2 and 100 years and checks the tree, the chart and amounts too large to show.
void TestAccountScreen::projectionTab() {
    TestHome home;
    Run run(home);
    run.find<QTabWidget>("tabs")->setCurrentIndex(AccountScreen::Projection);
    QCOMPARE(run.find<QLineEdit>("startBalanceEdit")->text(), QStringLiteral("53,780.16"));
    QCOMPARE(run.find<QLineEdit>("rateEdit")->text(), QStringLiteral("10.9"));
    // Index 9, counting January as 0, is October, the month of Year 0 below.
    QCOMPARE(run.find<QComboBox>("startMonthBox")->currentIndex(), 9);
    QCOMPARE(run.find<QLineEdit>("startYearEdit")->text(), QStringLiteral("2025"));
    auto* grid = run.find<QTreeView>("projectionGrid");
    QCOMPARE(grid->model()->rowCount(), 44);
    // Before a projection the chart says so, with no axes of made-up dates and amounts.
    const QChart* empty = run.find<ChartView>("projectionChart")->chart();
    QCOMPARE(empty->title(), QStringLiteral("Make a projection to see it here."));
    for (const QAbstractAxis* axis : empty->axes())
        QVERIFY(!axis->isVisible());

    // A yearly rate under -100 % is refused; this box and the years box are cleared on such
    // limits, while the tax and years below keep what was typed.
    run.type("rateEdit", QStringLiteral("-100.1"));
    QCOMPARE(run.find<QLineEdit>("rateEdit")->text(), QStringLiteral("-100.1"));
    run.click("makeProjectionButton");
    QVERIFY(run.dialogs.texts().last().startsWith(QStringLiteral("The rate can never be less than -100% for compounded yearly.")));
    QCOMPARE(run.find<QLineEdit>("rateEdit")->text(), QString());
    run.type("rateEdit", QStringLiteral("5"));
    // 101 years passes the 100-year limit.
    run.type("yearsEdit", QStringLiteral("101"));
    run.click("makeProjectionButton");
    QVERIFY(run.dialogs.texts().last().startsWith(QStringLiteral("The program cannot make a projection for more than 100 years.")));
    QCOMPARE(run.find<QLineEdit>("yearsEdit")->text(), QString());
    // Boxes keep what is typed; the whole text is refused in words.
    run.type("taxEdit", QStringLiteral("-15"));
    run.click("makeProjectionButton");
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The tax must lie between 0.0 and 100.0."));
    QCOMPARE(run.find<QLineEdit>("taxEdit")->text(), QStringLiteral("-15"));
    run.type("taxEdit", QStringLiteral("15"));
    run.type("yearsEdit", QStringLiteral("1e1"));
    run.click("makeProjectionButton");
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The number of years is not a whole number."));
    QCOMPARE(run.find<QLineEdit>("yearsEdit")->text(), QStringLiteral("1e1"));

    run.type("yearsEdit", QStringLiteral("2"));
    run.click("makeProjectionButton");
    QCOMPARE(run.find<QLineEdit>("projectedInvestmentEdit")->text(), QStringLiteral("53,780.16"));
    // Year 0 (October) with two month rows, Year 1 (a December) with the
    // eleven months after it, Year 2 with the nine left.
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("Year 1"));
    QCOMPARE(grid->model()->rowCount(grid->model()->index(0, 0)), 2);
    QCOMPARE(grid->model()->rowCount(grid->model()->index(1, 0)), 11);
    QCOMPARE(grid->model()->rowCount(grid->model()->index(2, 0)), 9);
    QVERIFY(grid->isExpanded(grid->model()->index(1, 0)));
    // Yearly collapses the year rows and Monthly expands them again; the rows stay.
    run.find<QRadioButton>("yearlyOption")->click();
    QVERIFY(!grid->isExpanded(grid->model()->index(1, 0)));
    run.find<QRadioButton>("monthlyOption")->click();
    QVERIFY(grid->isExpanded(grid->model()->index(1, 0)));

    run.type("yearsEdit", QStringLiteral("100"));
    run.click("makeProjectionButton");
    // Counts each year row and its months: 12 × 100 + 1 = 1201, one more with the header row.
    int rows = 0;
    for (int year = 0; year < grid->model()->rowCount(); ++year)
        rows += 1 + grid->model()->rowCount(grid->model()->index(year, 0));
    QCOMPARE(rows + 1, 1202); // with the header row

    // The chart draws a point a month: balance, total investment, total tax.
    QChart* chart = run.find<ChartView>("projectionChart")->chart();
    QCOMPARE(chart->series().size(), 3);
    // 1201 points, one a month, the same count as the rows above.
    QCOMPARE(qobject_cast<QLineSeries*>(chart->series()[0])->count(), 1201);
    // Every line in view, the tax too, however small beside the balance.
    auto* amounts = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
    for (QAbstractSeries* series : chart->series())
        for (const QPointF& p : qobject_cast<QLineSeries*>(series)->points())
            QVERIFY2(p.y() >= amounts->min() && p.y() <= amounts->max(), qPrintable(series->name()));
    QCOMPARE(amounts->min(), 0.0);

    // A yearly rate of 999999 % makes amounts too large: the final balance shows -- and the status
    // explains.
    run.type("rateEdit", QStringLiteral("999999"));
    run.click("makeProjectionButton");
    QCOMPARE(run.find<QLineEdit>("finalBalanceEdit")->text(), QStringLiteral("--"));
    QCOMPARE(run.status(), QStringLiteral("Some amounts are too large to be handled, it will appear as '--'"));
    // Results always belong to the inputs shown.
    run.type("yearsEdit", QStringLiteral("5"));
    QCOMPARE(run.find<QLineEdit>("finalBalanceEdit")->text(), QString());
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QString());
    QCOMPARE(qobject_cast<QLineSeries*>(run.find<ChartView>("projectionChart")->chart()->series()[0])->count(), 0);
}

namespace {

// Returns the first series with that name as a line series, or nullptr when none has it or it is
// not a line.
QLineSeries* seriesNamed(QChart* chart, const QString& name) {
    for (QAbstractSeries* series : chart->series())
        if (series->name() == name)
            return qobject_cast<QLineSeries*>(series);
    return nullptr;
}

} // namespace

// Draws the sample's growth chart and checks the crosshair tooltip, legend toggling, axes and
// zoom, the range box, updates after changes, saving to files and the empty state.
void TestAccountScreen::chartTab() {
    TestHome home;
    Run run(home);
    auto* tabs = run.find<QTabWidget>("tabs");
    tabs->setCurrentIndex(AccountScreen::Chart);
    ChartTab* tab = run.screen().chartTab();
    auto* view = run.find<ChartView>("growthChart");
    QVERIFY(view->isVisible());
    QVERIFY(!run.find<QLabel>("hintLabel")->isVisible());
    // One balance point for each entry with a balance.
    const int balances = run.scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE BLNCE IS NOT NULL")).toInt();
    QCOMPARE(seriesNamed(view->chart(), QStringLiteral("Balance"))->count(), balances);

    // The crosshair tells every shown line's value on the pointer's date.
    const BalancePoint& last = tab->series().balances.back();
    QLineSeries* balance = seriesNamed(view->chart(), QStringLiteral("Balance"));
    QCoreApplication::processEvents(); // the layout follows the axes' new marks
    // mapToPosition turns a date and amount into widget pixels through the balance series' axes.
    const QPointF lastPoint = view->chart()->mapToPosition(QPointF(chartX(last.day), last.balance.toDouble()), balance);
    // A pixel or two before it: the last point lies on the frame's edge.
    QTest::mouseMove(view->viewport(), lastPoint.toPoint() - QPoint(2, 40));
    // QTRY_VERIFY keeps processing events until the tooltip appears, since the hover is handled
    // through events.
    QTRY_VERIFY(QToolTip::isVisible());
    QStringList read;
    // Only the label before each colon is kept, so the check does not depend on the values.
    for (const QString& line : QToolTip::text().split(QLatin1Char('\n')))
        read << line.section(QLatin1Char(':'), 0, 0);
    // No period rate: the last balance is not checked, so the last period ended before.
    QCOMPARE(read, (QStringList{"Date", "Balance", "Invested", "Benchmark at 5 %", "Gain", "Start rate",
                                "Time-weighted return"}));
    QTest::mouseMove(view->viewport(), QPoint(1, 1)); // outside the plot
    QTRY_VERIFY(!QToolTip::isVisible());

    // A legend entry hides and shows its line.
    QLegendMarker* marker = view->chart()->legend()->markers(balance).value(0);
    emit marker->clicked();
    QVERIFY(!balance->isVisible());
    QVERIFY(marker->isVisible());
    emit marker->clicked();
    QVERIFY(balance->isVisible());

    // Every line is in view at first, on axes marked at calendar boundaries and round values.
    TimeChart* chart = tab->timeChart();
    // Ranges as one flat list: date min and max, amount min and max, rate min and max, so index 2
    // is the amount axis's minimum.
    const auto axes = [chart] {
        QList<qreal> ranges;
        for (QCategoryAxis* axis : {chart->dateAxis(), chart->axis(TimeChart::Scale::Amount),
                                    chart->axis(TimeChart::Scale::Rate)})
            ranges << axis->min() << axis->max();
        return ranges;
    };
    const QList<qreal> firstView = axes();
    // Every point of every line lies inside the range of its value axis, attachedAxes index 1.
    for (QAbstractSeries* series : view->chart()->series())
        if (auto* line = qobject_cast<QLineSeries*>(series))
            for (const QPointF& p : line->points()) {
                auto* values = qobject_cast<QCategoryAxis*>(line->attachedAxes().value(1));
                QVERIFY2(p.y() >= values->min() && p.y() <= values->max(), qPrintable(line->name()));
            }
    // Each axis has at least two labels, none twice, and no negative zero.
    for (QCategoryAxis* axis : {chart->dateAxis(), chart->axis(TimeChart::Scale::Rate)}) {
        QStringList labels = axis->categoriesLabels();
        QVERIFY(labels.size() >= 2);
        QVERIFY(!labels.contains(QStringLiteral("-0.0 %")) && !labels.contains(QStringLiteral("-0 %")));
        labels.removeDuplicates();
        QCOMPARE(labels.size(), axis->categoriesLabels().size());
    }
    QCOMPARE(chart->dateAxis()->categoriesLabels().first(), QStringLiteral("2020"));

    // Zoomed in, the value axes fit what is in view; Reset Zoom brings back the first view.
    view->chart()->zoom(4);
    QVERIFY(chart->axis(TimeChart::Scale::Amount)->min() > firstView[2]);
    QVERIFY(chart->dateAxis()->categoriesLabels().first().contains(QLatin1Char(' '))); // months now
    run.click("resetZoomButton");
    QCOMPARE(axes(), firstView);
    view->chart()->zoom(0.5);
    // The 0 key resets the zoom just as the button does.
    QTest::keyClick(view, Qt::Key_0);
    QCOMPARE(axes(), firstView);

    // The range shows the last years only.
    run.find<QComboBox>("rangeBox")->setCurrentIndex(ChartTab::OneYear);
    // The one-year range keeps its start after a zoom and Reset Zoom, so resetting returns to the
    // range, not to all entries.
    QCOMPARE(QDate::fromJulianDay(chart->daysShown().first), QDate(2024, 9, 29));
    view->chart()->zoom(2);
    run.click("resetZoomButton");
    QCOMPARE(QDate::fromJulianDay(chart->daysShown().first), QDate(2024, 9, 29));
    run.find<QComboBox>("rangeBox")->setCurrentIndex(ChartTab::All);

    // It follows every save, check and deletion.
    tabs->setCurrentIndex(AccountScreen::Entries);
    // A new entry with a balance adds one balance point once the chart tab shows again.
    run.click("addButton");
    run.type("balanceEdit", QStringLiteral("60000"));
    run.click("saveButton");
    tabs->setCurrentIndex(AccountScreen::Chart);
    QCOMPARE(tab->series().balances.size(), std::size_t(balances + 1));
    const std::size_t periods = tab->series().periods.size();
    tabs->setCurrentIndex(AccountScreen::Rates);
    // Checking row 0, the entry just added, closes one more period.
    run.screen().rateTab()->model().setData(run.screen().rateTab()->model().index(0, 0), Qt::Checked, Qt::CheckStateRole);
    tabs->setCurrentIndex(AccountScreen::Chart);
    QCOMPARE(tab->series().periods.size(), periods + 1);

    // Saved as an image and as a drawing.
    for (const char* name : {"growth.png", "growth.svg"}) {
        const QString path = home.path() + QLatin1Char('/') + QLatin1String(name);
        QVERIFY(view->saveImage(path));
        const QByteArray bytes = fileBytes(path);
        QVERIFY(bytes.startsWith("\x89PNG") || bytes.contains("<svg"));
    }
    // The drawing says what it shows; the chart on screen keeps no title.
    QVERIFY(fileBytes(home.path() + QStringLiteral("/growth.svg")).contains("<title>A Sample \xe2\x80\x93 Growth chart</title>"));
    QCOMPARE(view->chart()->title(), QString());
    // A path in a folder that does not exist makes saveImage return false.
    QVERIFY(!view->saveImage(home.path() + QStringLiteral("/no such folder/growth.png")));

    // A new account has nothing to draw yet, and says so instead of drawing made-up axes.
    run.mdi().action(QStringLiteral("newAccountAction"))->trigger();
    tabs->setCurrentIndex(AccountScreen::Chart);
    QVERIFY(run.find<QLabel>("hintLabel")->isVisible());
    QVERIFY(run.find<QLabel>("hintLabel")->text().startsWith(QStringLiteral("No entries yet.")));
    QVERIFY(!view->isVisible());
}

// Opens the explanation of a period rate and checks both kinds, the flow table and the copied
// text.
void TestAccountScreen::explainRate() {
    TestHome home;
    Run run(home);
    auto* grid = run.find<QTableView>("rateGrid");
    run.find<QTabWidget>("tabs")->setCurrentIndex(AccountScreen::Rates);
    const int row = run.screen().rateTab()->model().rowOf(QDate(2021, 12, 31));
    // Column 5 of the rate grid is the period rate, so the dialog opens on that kind.
    grid->setCurrentIndex(grid->model()->index(row, 5)); // its period rate
    QString copied;
    QStringList kinds;
    // The action opens a modal dialog and returns only when it closes, so the checks run from a
    // zero-delay timer that fires inside the dialog's event loop; reject closes it and lets
    // trigger return.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<RateExplanationDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* kind = dialog->findChild<QComboBox*>(QStringLiteral("kindBox"));
        kinds << kind->currentText();
        auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("flowTable"));
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Opening balance less that day's investment"));
        QVERIFY(dialog->grab().save(QStringLiteral(SCREENSHOT_DIR "/explain-rate.png")));
        // Index 0 of the kind box is the start rate.
        kind->setCurrentIndex(0);
        kinds << kind->currentText();
        QCOMPARE(table->item(table->rowCount() - 1, 0)->text(), QStringLiteral("Rate"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("copyButton")), Qt::LeftButton);
        copied = QGuiApplication::clipboard()->text();
        dialog->reject();
    });
    run.mdi().action(QStringLiteral("explainRateAction"))->trigger();
    QCOMPARE(kinds, (QStringList{"Period rate", "Start rate"}));
    // The copy is tab-separated with a header line; the first flow is an investment grown over
    // 2.9596 years to the period's end.
    QVERIFY(copied.startsWith(QStringLiteral("Flow\tDate\tAmount\tYears\tGrown to 12/31/2021\nInvestment\t1/15/2019\t5,000.00\t2.9596\t7,689.66\n")));
}

// Exports entries to CSV and to a journal file, imports a German statement through the import
// dialog, then undoes the import.
void TestAccountScreen::importAndExportEntries() {
    TestHome home;
    Run run(home);
    const QString csv = home.path() + QStringLiteral("/export.csv");
    run.screen().exportEntries(csv);
    QCOMPARE(run.status(), QStringLiteral("The entries have been exported to %1.").arg(csv));
    QVERIFY(fileBytes(csv).startsWith("Date,Investment,Balance,Start Rate,Period Rate,Checked,Comment\n"));
    // The file ending chooses the export format.
    run.screen().exportEntries(home.path() + QStringLiteral("/sample.journal"));
    QVERIFY(fileBytes(home.path() + QStringLiteral("/sample.journal")).startsWith("; Tamarindledger account"));
    run.screen().exportEntries(home.path() + QStringLiteral("/no such folder/x.csv"));
    QVERIFY(run.dialogs.texts().last().startsWith(QStringLiteral("The entries could not be exported to ")));

    // German statement: one new entry, one on a date the account has, one line that cannot be read.
    const QString statement = home.path() + QStringLiteral("/statement.csv");
    writeFile(statement, "Datum;Betrag;Saldo;Text\n15.01.2019;5.000,00;5.100,00;ersetzt\n"
                         "31.12.2025;;60.000,00;Jahresende\n31.13.2025;1,00;;kein Datum\n");
    // Every date and balance joined, to show later that nothing changed.
    const QString before = run.scalar(QStringLiteral("SELECT group_concat(DT || BLNCE) FROM RATE")).toString();
    QStringList shown;
    // importEntries shows the dialog modally, so these checks run from a zero-delay timer inside
    // its event loop.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<ImportDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        const QAbstractItemModel* preview = dialog->findChild<QTableView*>(QStringLiteral("previewTable"))->model();
        const auto cell = [preview](int row, int column) { return preview->index(row, column).data().toString(); };
        // The preview is read before the replace option is chosen, so it records the default
        // choice of keeping the account's entry.
        for (int row = 0; row < preview->rowCount(); ++row)
            shown << cell(row, 0) + QLatin1Char(' ') + cell(row, 1);
        // By default only the new line is written: the changed one keeps the account's value, and
        // the unreadable one is left out.
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("summaryLabel"))->text(),
                 QStringLiteral("1 new, 0 same, 1 changed, 1 unreadable: 1 entry to write. Dates read as D/M/YYYY."));
        // Nothing lands when the user declines the lines left out.
        run.dialogs.answers << Dialogs::Answer::No;
        dialog->importEntries();
        QCOMPARE(run.scalar(QStringLiteral("SELECT group_concat(DT || BLNCE) FROM RATE")).toString(), before);
        dialog->findChild<QRadioButton*>(QStringLiteral("replaceOption"))->click();
        QCOMPARE(cell(0, 1), QStringLiteral("Changed: replace"));
        // The changed balance goes from 5,000.00 to 5,100.00.
        QCOMPARE(cell(0, 4), QStringLiteral("5,000.00 → 5,100.00")); // what changes, old → new
        QVERIFY(dialog->grab().save(QStringLiteral(SCREENSHOT_DIR "/import-entries.png")));
        // With replace on, both readable lines are written once Yes answers the question about the
        // unreadable line.
        run.dialogs.answers << Dialogs::Answer::Yes;
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("importButton")), Qt::LeftButton);
    });
    run.screen().importEntries(statement);
    QCOMPARE(shown, (QStringList{"2 Changed: keep the account's", "3 New", "4 Unreadable"}));
    QCOMPARE(run.status(), QStringLiteral("2 entries have been imported."));
    // 5,100.00 is stored as 51000000, together with the file's comment.
    QCOMPARE(run.scalar(QStringLiteral("SELECT BLNCE || CMNT FROM RATE WHERE DT = '2019-01-15'")).toString(), QStringLiteral("51000000ersetzt"));
    // 31 entries plus the new one.
    QCOMPARE(run.find<QTableView>("entryGrid")->model()->rowCount(), 32);
    QVERIFY(run.ratesAreCurrent());

    // File > Undo Last Import asks, then puts the entries back.
    QVERIFY(run.screen().canUndoImport());
    run.dialogs.answers << Dialogs::Answer::Yes;
    run.mdi().action(QStringLiteral("undoImportAction"))->trigger();
    // The question counts what the import did: one entry added and one replaced.
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("Undo the last import into A Sample? It added 1 entry and replaced "
                                                        "1 entry. Those it added are removed, those it replaced are put "
                                                        "back as they were."));
    QCOMPARE(run.scalar(QStringLiteral("SELECT group_concat(DT || BLNCE) FROM RATE")).toString(), before);
    QCOMPARE(run.status(), QStringLiteral("The last import has been undone."));
    QVERIFY(run.ratesAreCurrent());
    // Once undone, the import cannot be undone again.
    QVERIFY(!run.screen().canUndoImport());
}

// A profile saved for the account is chosen for a file it reads; a profile saved from the dialog
// can be deleted again.
void TestAccountScreen::importProfiles() {
    TestHome home;
    Run run(home);
    // Stores the fixture's profile for this account before the file is opened.
    ImportProfiles::save(run.db(), run.context.currentAccountKey, pipedBankProfile());
    const QString statement = home.path() + QStringLiteral("/piped.csv");
    // A pipe-separated file with German dates and a decimal comma, which that profile reads.
    writeFile(statement, "Tag|Wert|Notiz\n01.03.2026|7,50|Rundung\n");
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<ImportDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* profiles = dialog->findChild<QComboBox*>(QStringLiteral("profileBox"));
        // The profile used last reads the file, and says so.
        QCOMPARE(profiles->currentText(), QStringLiteral("Sparkasse"));
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("fileLabel"))->text().contains(QStringLiteral("Read with the profile \"Sparkasse\".")));
        // Column 6 of the preview holds the comment.
        QCOMPARE(dialog->findChild<QTableView*>(QStringLiteral("previewTable"))->model()->index(0, 6).data().toString(),
                 QStringLiteral("Rundung"));
        run.dialogs.inputs << QStringLiteral("Broker");
        // The name typed at the save prompt becomes the selected profile.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveProfileButton")), Qt::LeftButton);
        QCOMPARE(profiles->currentText(), QStringLiteral("Broker"));
        run.dialogs.answers << Dialogs::Answer::Yes;
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("deleteProfileButton")), Qt::LeftButton);
        // After the delete two entries remain, and the selection returns to the profile the file
        // reads with.
        QCOMPARE(profiles->count(), 2); // as the file reads, Sparkasse
        dialog->reject();
    });
    run.screen().importEntries(statement);
    // Only the fixture's profile is stored for the account; the one saved from the dialog was
    // deleted.
    QCOMPARE(ImportProfiles::list(run.db(), run.context.currentAccountKey).size(), 1u);
}

// Writes the HTML report of the entry grid and compares its table with the grid; a write into a
// read-only folder must fail in words and keep the old file.
void TestAccountScreen::reportOfTheEntryGrid() {
    TestHome home;
    Run run(home);
    const QString path = home.path() + QStringLiteral("/report.html");
    run.mdi().writeReport(path);
    const QByteArray page = fileBytes(path);
    QVERIFY(page.contains("<TITLE>Account: A Sample. Created on Mar 15, 2026</TITLE>"));
    QTextDocument document;
    document.setHtml(QString::fromUtf8(page));
    QTextTable* table = nullptr;
    // The first table among the top-level frames is the grid's table.
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable*>(frame)))
            break;
    QVERIFY(table);
    // A header row plus the 31 entries, in the grid's 5 columns.
    QCOMPARE(table->rows(), 32);
    QCOMPARE(table->columns(), 5);
    auto text = [table](int row, int col) { return table->cellAt(row, col).firstCursorPosition().block().text(); };
    QCOMPARE(text(0, 0), QStringLiteral("Date"));
    auto* grid = run.find<QTableView>("entryGrid");
    // First, second and last entry; an empty grid cell is written as a non-breaking space.
    for (int row : {0, 1, 30})
        for (int col = 0; col < 5; ++col) {
            const QString shown = grid->model()->index(row, col).data().toString();
            QCOMPARE(text(row + 1, col), shown.isEmpty() ? QStringLiteral("\u00a0") : shown);
        }
    // A folder that cannot be written: told in words, the old report kept.
    const QString folder = home.path() + QStringLiteral("/reports");
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/old.html"), "old");
    // Read and execute but no write, so the report cannot replace old.html.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    {
        UnprivilegedFiles asUser(home.path());
        run.mdi().writeReport(folder + QStringLiteral("/old.html"));
    }
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY2(run.dialogs.texts().last().startsWith(QStringLiteral("The report was not written to %1/old.html: ").arg(folder)),
             qPrintable(run.dialogs.texts().last()));
    QVERIFY(run.dialogs.texts().last().endsWith(QStringLiteral(". Choose another folder, or make room on the disk.")));
    QCOMPARE(fileBytes(folder + QStringLiteral("/old.html")), QByteArray("old"));
}

// The indicator shows nothing for the first half second of work; a callback after that adds a
// progress bar and a busy cursor, and destroying the indicator removes both.
void TestAccountScreen::busyIndicatorAfterHalfASecond() {
    QStatusBar bar;
    {
        BusyIndicator busy(&bar);
        // The callback takes the fraction done, here half; called at once, it is still too early
        // to show anything.
        busy.callback()(0.5);
        QVERIFY(!bar.findChild<QProgressBar*>());
        // 550 ms passes the half-second threshold with some margin.
        QThread::msleep(550);
        busy.callback()(0.5);
        QVERIFY(bar.findChild<QProgressBar*>());
        QVERIFY(QApplication::overrideCursor());
    }
    QVERIFY(!bar.findChild<QProgressBar*>());
    QVERIFY(!QApplication::overrideCursor());
}

// Grabs each of the four tabs at the default size, checking that no control is out of sight and no
// mnemonics clash.
void TestAccountScreen::screenshots() {
    TestHome home;
    Run run(home);
    // At the default size every control and every figure can be seen.
    auto* tabs = run.find<QTabWidget>("tabs");
    const char* names[] = {"account-entries.png", "account-rates.png", "chart-projection.png", "chart-account.png"};
    for (int tab = 0; tab < 4; ++tab) {
        tabs->setCurrentIndex(tab);
        // The projection tab is grabbed with a projection made, so its results are in view.
        if (tab == AccountScreen::Projection)
            run.click("makeProjectionButton");
        // Lets the layout settle before visibility is checked and the picture taken.
        QCoreApplication::processEvents();
        QVERIFY2(outOfSight(&run.mdi()).isEmpty(), qPrintable(outOfSight(&run.mdi()).join(QLatin1Char('\n'))));
        QVERIFY2(mnemonicClashes(&run.mdi()).isEmpty(), qPrintable(mnemonicClashes(&run.mdi()).join(QLatin1Char('\n'))));
        // Alt+F opens the File menu, whatever the tab.
        QApplication::setActiveWindow(&run.mdi());
        QTest::keyClick(&run.mdi(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(run.mdi().menu(QStringLiteral("fileMenu"))->isVisible());
        // Hidden again so the menu is not in the picture.
        run.mdi().menu(QStringLiteral("fileMenu"))->hide();
        const QString path = QStringLiteral(SCREENSHOT_DIR "/") + QLatin1String(names[tab]);
        QVERIFY(run.mdi().grab().save(path));
    }
}

// The newcomer's walk the README tells, step by step, with its pictures.
void TestAccountScreen::firstSteps() {
    TestHome home;
    Run run(home);
    run.mdi().resize(1000, 680);
    // Lets pending layout and painting run, then saves the window's picture under the step's name.
    const auto picture = [&run](const char* name) {
        QCoreApplication::processEvents();
        QVERIFY(run.mdi().grab().save(QStringLiteral(SCREENSHOT_DIR "/first-steps-%1.png").arg(QLatin1String(name))));
    };
    // 1. A new account and its first entries.
    run.mdi().action(QStringLiteral("newAccountAction"))->trigger();
    // Four entries: two investments, then two year-end balances; an empty string leaves its box
    // empty.
    const struct {
        const char* date;
        const char* investment;
        const char* balance;
        const char* comment;
    } entries[] = {{"1/15/2024", "1,000.00", "", "First deposit"},
                   {"7/15/2024", "500.00", "", "Second deposit"},
                   {"12/31/2024", "", "1,590.00", "Year-end statement"},
                   {"12/31/2025", "", "1,720.00", "Year-end statement"}};
    for (const auto& entry : entries) {
        run.click("addButton");
        run.type("dateEdit", QLatin1String(entry.date));
        run.type("investmentEdit", QLatin1String(entry.investment));
        run.type("balanceEdit", QLatin1String(entry.balance));
        run.type("commentEdit", QLatin1String(entry.comment));
        run.click("saveButton");
    }
    // The name for the save prompt is queued before the save asks for it.
    run.dialogs.inputs.append(QStringLiteral("Pension"));
    run.mdi().action(QStringLiteral("saveNewAccountAction"))->trigger();
    QCOMPARE(run.screen().windowTitle(), QStringLiteral("Pension"));
    QCOMPARE(run.scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE ACCT_KY = ?"), {run.context.currentAccountKey}).toInt(), 4);
    picture("1-entries");

    // 2. The rate of each balance, and between the two balances checked.
    auto* tabs = run.find<QTabWidget>("tabs");
    tabs->setCurrentIndex(AccountScreen::Rates);
    QAbstractItemModel* rates = run.find<QTableView>("rateGrid")->model();
    // Only rows with a balance have a box, so this checks the two balance rows.
    for (int row = 0; row < rates->rowCount(); ++row)
        if (rates->index(row, 0).data(Qt::CheckStateRole).isValid())
            QVERIFY(rates->setData(rates->index(row, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(run.scalar(QStringLiteral("SELECT count(*) FROM RATE WHERE ACCT_KY = ? AND FLG = -1"), {run.context.currentAccountKey}).toInt(), 2);
    picture("2-rates");

    // 3. The chart.
    tabs->setCurrentIndex(AccountScreen::Chart);
    picture("3-chart");

    // 4. A bank's statement imported.
    tabs->setCurrentIndex(AccountScreen::Entries);
    const QString statement = home.path() + QStringLiteral("/statement.csv");
    // ISO dates and a point as decimal mark: one deposit and one balance.
    writeFile(statement, "Date,Amount,Balance,Text\n2026-01-15,250.00,,Deposit\n2026-06-30,,2010.00,Half-year statement\n");
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<ImportDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QVERIFY(dialog->grab().save(QStringLiteral(SCREENSHOT_DIR "/first-steps-4-import.png")));
        // Imports with the dialog's default choices.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("importButton")), Qt::LeftButton);
    });
    run.screen().importEntries(statement);
    QCOMPARE(run.status(), QStringLiteral("2 entries have been imported."));
}

// Reads the returns panel of the rates tab, money- and time-weighted return, gain, year table and
// benchmark, then imports an index to compare with.
void TestAccountScreen::returnsPanel() {
    TestHome home;
    Run run(home);
    run.find<QTabWidget>("tabs")->setCurrentIndex(AccountScreen::Rates);
    QCOMPARE(run.find<QLabel>("moneyWeightedValue")->text(),
             QStringLiteral("100.43 % in all, 10.92 % a year (1/15/2019 to 9/30/2025)"));
    QCOMPARE(run.find<QLabel>("timeWeightedValue")->text(),
             QStringLiteral("94.90 % in all, 10.46 % a year (1/15/2019 to 9/30/2025)"));
    // The gain is the balance less the money put in: 53,780.16 − 34,000.00 = 19,780.16.
    QCOMPARE(run.find<QLabel>("gainValue")->text(), QStringLiteral("19,780.16"));
    auto* years = run.find<QTableWidget>("yearGrid");
    QCOMPARE(years->rowCount(), 7);
    QCOMPARE(years->item(3, 0)->text() + QLatin1Char(' ') + years->item(3, 1)->text() + QLatin1Char(' ') +
                 years->item(3, 2)->text(),
             QStringLiteral("2022 -6.10 % 12/31/2021 \u2013 12/30/2022"));
    // The last figure is the balance less the benchmark: 53,780.16 − 41,961.69 = 11,818.47.
    QCOMPARE(run.find<QLabel>("benchmarkValue")->text(),
             QStringLiteral("You: 53,780.16 \u00b7 at 5 %: 41,961.69 \u00b7 +11,818.47"));
    // At 0 % the benchmark is what was put in: the difference is the gain.
    const auto typeRate = [&run](const QString& rate) {
        run.type("benchmarkRateEdit", rate);
        // Typing alone does not finish the edit, so editingFinished is emitted to make the panel
        // recompute.
        emit run.find<QLineEdit>("benchmarkRateEdit")->editingFinished();
        return run.find<QLabel>("benchmarkValue")->text();
    };
    // At 0 % the benchmark is the 34,000.00 invested, so the difference equals the gain.
    QCOMPARE(typeRate(QStringLiteral("0")), QStringLiteral("You: 53,780.16 \u00b7 at 0 %: 34,000.00 \u00b7 +19,780.16"));
    QCOMPARE(typeRate(QStringLiteral("five")), QStringLiteral("Type a yearly rate in percent, such as 5."));
    // -100 is refused just as text is.
    QCOMPARE(typeRate(QStringLiteral("-100")), QStringLiteral("Type a yearly rate in percent, such as 5."));

    // An index read from a file is kept under the name given, and compared with.
    const QString bad = home.path() + QStringLiteral("/bad.csv");
    writeFile(bad, "Date,Level\n2019-01-01,100\n2019-13-01,101\n");
    run.screen().rateTab()->importIndex(bad);
    QCOMPARE(run.dialogs.texts().last(),
             QStringLiteral("The index was not imported from %1: each line must hold a date and a level above 0.\n\n"
                            "Line 3: \"2019-13-01\" is not a date.").arg(bad));
    const QString index = home.path() + QStringLiteral("/world.csv");
    writeFile(index, "Date,Level\n2019-01-01,100\n2022-01-01,150\n2025-01-01,200\n");
    // The name asked for when the index is imported.
    run.dialogs.inputs << QStringLiteral("World");
    run.screen().rateTab()->importIndex(index);
    QCOMPARE(run.status(), QStringLiteral("3 levels of World imported."));
    QCOMPARE(run.find<QComboBox>("benchmarkBox")->currentText(), QStringLiteral("World"));
    QVERIFY(run.find<QLabel>("benchmarkValue")->text().startsWith(QStringLiteral("You: 53,780.16 \u00b7 in World: ")));
    // A chosen index takes the place of the fixed rate, so the rate box hides, and the chart gains
    // a line under the index's name.
    QVERIFY(!run.find<QLineEdit>("benchmarkRateEdit")->isVisible());
    run.find<QTabWidget>("tabs")->setCurrentIndex(AccountScreen::Chart);
    QVERIFY(seriesNamed(run.find<ChartView>("growthChart")->chart(), QStringLiteral("Benchmark in World")));
    // A second import under that name asks before it replaces.
    run.find<QTabWidget>("tabs")->setCurrentIndex(AccountScreen::Rates);
    run.dialogs.inputs << QStringLiteral("World");
    // No keeps the levels already stored.
    run.dialogs.answers << Dialogs::Answer::No;
    run.screen().rateTab()->importIndex(index);
    QCOMPARE(run.dialogs.texts().last(),
             QStringLiteral("An index named World is kept already. Replace its levels with those of the file?"));
    // The choice stays for the next start.
    QCOMPARE(QSettings(home.paths().windowSettings(), QSettings::IniFormat).value(QStringLiteral("benchmark/index")),
             QVariant(QStringLiteral("World")));
}

// QTEST_MAIN makes the application object and runs each private slot of the test class in order.
QTEST_MAIN(TestAccountScreen)
#include "tst_accountscreen.moc"
