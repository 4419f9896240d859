/*
 * Drives the currency-setting screen and the consolidated-balance screen of a started program
 * through their widgets, then checks what they show against the program's database. Each test
 * builds a fresh TestHome, starts the program through Run, opens a screen with its main-window
 * action, and looks up child widgets by object name under the MDI area. Edits go through the
 * grids' models and are followed by settle(), so queued reactions have landed before labels,
 * charts or database rows are read back. Messages go to scripted dialogs, so a refusal is checked
 * through the last recorded text.
 */
#include "ProgramRun.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "Visibility.h"
#include "core/program/AppContext.h"
#include "gui/currency/ConsolidatedScreen.h"
#include "gui/currency/CurrencyScreen.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/Startup.h"
#include "gui/widgets/ChartView.h"
#include "gui/widgets/TimeChart.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QValueAxis>

namespace {

// Starts the program on the given home; a startup that returns anything but an empty optional is
// reported as a failure.
struct Run : ProgramRun {
    explicit Run(const TestHome& home) : ProgramRun(home) { QCOMPARE(start.run(), std::nullopt); }
    // Searches the whole MDI area by object name and gives null when no such screen is open, which
    // the tests use to confirm a screen has gone away.
    QWidget* screen(const char* name) { return mdi().findChild<QWidget*>(QLatin1String(name)); }
    // A missing child is recorded as a failure carrying the child's name, and null is returned.
    template <class T> T* find(const char* screenName, const char* name) {
        T* child = screen(screenName)->findChild<T*>(QLatin1String(name));
        if (!child)
            QTest::qFail(name, __FILE__, __LINE__);
        return child;
    }
    // Reads rows in the model's own order, so any sorting or filtering the screen's model applies
    // shows up in the returned list.
    QStringList column(QTableView* grid, int column) {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts << grid->model()->index(row, column).data().toString();
        return texts;
    }
};

// Runs the pending events once, so slots queued by an edit or a click have run before the test
// reads the result.
void settle() { QCoreApplication::processEvents(); }

// The consolidated chart's bars as "name value" lines.
QStringList bars(Run& run) {
    // Bar set 0 of the first series gives the values and the first vertical category axis gives
    // the names; if either cast fails the loop stops at once and an empty list comes back.
    QChart* chart = run.find<ChartView>("ConsolidatedScreen", "balanceChart")->chart();
    auto* series = qobject_cast<QHorizontalBarSeries*>(chart->series().value(0));
    auto* names = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
    QStringList lines;
    for (int i = 0; series && names && i < series->barSets().value(0)->count(); ++i)
        lines << names->at(i) + QStringLiteral(" %1").arg(series->barSets()[0]->at(i), 0, 'f', 2);
    return lines;
}

} // namespace

class TestCurrencyScreens : public QObject {
    Q_OBJECT
private slots:
    void currencyScreen();
    void consolidatedBalance();
    void consolidatedDetails();
    void screensAreRemembered();
    void screenshots();
};

// Opening the currency screen closes the account screen and disables the screen's own action and
// the account menu; closing it enables the action again.
void TestCurrencyScreens::currencyScreen() {
    TestHome home;
    Run run(home);
    run.mdi().action(QStringLiteral("showCurrencyScreenAction"))->trigger();
    QWidget* screen = run.screen("CurrencyScreen");
    QVERIFY(screen);
    // Retries until it holds, because the account screen goes away through the event loop rather
    // than inside trigger().
    QTRY_VERIFY(!run.screen("AccountScreen"));
    QCOMPARE(screen->windowTitle(), QStringLiteral("Set Currency - Tamarindledger"));
    QVERIFY(!run.mdi().action(QStringLiteral("showCurrencyScreenAction"))->isEnabled());
    QVERIFY(!run.mdi().menu(QStringLiteral("accountMenu"))->menuAction()->isEnabled());

    // Column 1 holds the account name; the grid stays read-only until the edit button is clicked.
    auto* accounts = run.find<QTableView>("CurrencyScreen", "accountCurrencyGrid");
    QCOMPARE(run.column(accounts, 1), QStringList{"A Sample"});
    QVERIFY(accounts->editTriggers() == QAbstractItemView::NoEditTriggers);
    QTest::mouseClick(run.find<QPushButton>("CurrencyScreen", "editAccountsButton"), Qt::LeftButton);
    QCOMPARE(run.find<QStatusBar>("CurrencyScreen", "statusBar")->currentMessage(),
             QStringLiteral("The column headers with Edit icons could be edited."));
    QVERIFY(accounts->editTriggers() != QAbstractItemView::NoEditTriggers);

    // By code, by name, and a code that is no currency.
    accounts->model()->setData(accounts->model()->index(0, 2), QStringLiteral("EUR"));
    settle();
    // Typing a code in column 2 fills the name in column 3, and typing a name fills the code.
    QCOMPARE(run.column(accounts, 3), QStringList{"Euro"});
    accounts->model()->setData(accounts->model()->index(0, 3), QStringLiteral("Swiss Franc"));
    settle();
    QCOMPARE(run.column(accounts, 2), QStringList{"CHF"});
    // An unknown code raises the message and is kept neither in the ACCOUNT row nor in the grid,
    // which both still hold CHF.
    accounts->model()->setData(accounts->model()->index(0, 2), QStringLiteral("XYZ"));
    settle();
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("XYZ is not a currency of the list. Pick one from the list."));
    QCOMPARE(run.scalar(QStringLiteral("SELECT CRRNCY_CD FROM ACCOUNT")).toString(), QStringLiteral("CHF"));
    QCOMPARE(run.column(accounts, 2), QStringList{"CHF"});

    // The rates: in use or all, sorted both ways.
    run.find<QTabWidget>("CurrencyScreen", "tabs")->setCurrentIndex(CurrencyScreen::Rates);
    auto* rates = run.find<QTableView>("CurrencyScreen", "conversionRateGrid");
    // "In use" lists only CHF, the one account's currency after the edits above; the
    // all-currencies option lists 150 rows.
    QCOMPARE(run.column(rates, 0), QStringList{"CHF"});
    run.find<QRadioButton>("CurrencyScreen", "allCurrenciesOption")->click();
    QCOMPARE(rates->model()->rowCount(), 150);
    auto* order = run.find<QComboBox>("CurrencyScreen", "sortBox");
    // setCurrentIndex alone never emits activated, which Qt emits only for user choices, so the
    // test emits it to make the screen re-sort.
    order->setCurrentIndex(2);
    emit order->activated(2);
    QCOMPARE(run.column(rates, 0).first(), QStringLiteral("KWD"));
    QTest::mouseClick(run.find<QToolButton>("CurrencyScreen", "directionButton"), Qt::LeftButton);
    QCOMPARE(run.find<QLabel>("CurrencyScreen", "directionLabel")->text(), QStringLiteral("Sorted descending"));
    QCOMPARE(run.column(rates, 0).first(), QStringLiteral("TRL"));

    // Editing a rate: stamped with today; refused for USD and for no positive amount.
    order->setCurrentIndex(0);
    emit order->activated(0);
    QTest::mouseClick(run.find<QPushButton>("CurrencyScreen", "editRatesButton"), Qt::LeftButton);
    // The EUR row is looked up by code, since the chosen sort decides where it lies.
    const int eur = run.column(rates, 0).indexOf(QStringLiteral("EUR"));
    rates->model()->setData(rates->model()->index(eur, 2), QStringLiteral("0.9123"));
    settle();
    // The rate is stored as an integer of ten thousand times the typed value (0.9123 becomes 9123,
    // USD's fixed 1 is 10000), joined with the update day; the grid shows that day as
    // month/day/year.
    QCOMPARE(run.scalar(QStringLiteral("SELECT CRRNCY_FCTR || '/' || UPDT_DT FROM CRRNCY WHERE CRRNCY_CD = 'EUR'")).toString(),
             QStringLiteral("9123/2026-03-15"));
    QCOMPARE(rates->model()->index(eur, 3).data().toString(), QStringLiteral("3/15/2026"));
    // A negative rate is refused with the range message and the cell keeps 0.9123.
    rates->model()->setData(rates->model()->index(eur, 2), QStringLiteral("-2"));
    settle();
    QVERIFY(run.dialogs.texts().last().startsWith(QStringLiteral("The conversion rate must lie between 0.0001 and")));
    QCOMPARE(rates->model()->index(eur, 2).data().toString(), QStringLiteral("0.9123"));
    const int usd = run.column(rates, 0).indexOf(QStringLiteral("USD"));
    // Merely starting an edit on USD's rate cell is enough to raise the refusal.
    rates->edit(rates->model()->index(usd, 2));
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("USD to USD conversion is always 1. It cannot be changed."));
    QCOMPARE(run.scalar(QStringLiteral("SELECT CRRNCY_FCTR FROM CRRNCY WHERE CRRNCY_CD = 'USD'")).toInt(), 10000);
    // The report target and the help topic follow the active screen.
    QCOMPARE(run.mdi().reportTarget()->grid, QStringLiteral("conversionRateGrid"));
    QCOMPARE(run.mdi().helpTopic(), QStringLiteral("getting_started.htm#currencyscreen"));

    // Closes the MDI subwindow that holds the screen, which is what re-enables the action.
    screen->parentWidget()->close();
    QVERIFY(run.mdi().action(QStringLiteral("showCurrencyScreenAction"))->isEnabled());
}

// The second account holds 800 EUR, stored as 8000000 in ten-thousandths; at the 0.8 rate it shows
// as 1,000.00 in the default amount column.
void TestCurrencyScreens::consolidatedBalance() {
    TestHome home;
    Run run(home);
    run.context.database->exec(QStringLiteral("INSERT INTO ACCOUNT (ACCT_NM, ACCT_NM_KEY, CRRNCY_CD) VALUES ('Euro fund', 'euro fund', 'EUR')"));
    // The RATE row relies on the inserted account taking key 2, after the sample account.
    run.context.database->exec(QStringLiteral("INSERT INTO RATE (ACCT_KY, DT, PRNCPL, BLNCE) VALUES (2, '2025-01-01', 8000000, 8000000)"));
    run.mdi().action(QStringLiteral("showConsolidatedScreenAction"))->trigger();
    QVERIFY(run.screen("ConsolidatedScreen"));
    QTRY_VERIFY(!run.screen("AccountScreen"));
    auto* grid = run.find<QTableView>("ConsolidatedScreen", "balanceGrid");
    auto* net = run.find<QLabel>("ConsolidatedScreen", "netBalanceLabel");
    QCOMPARE(run.column(grid, 2), (QStringList{"A Sample", "Euro fund"}));
    QCOMPARE(run.column(grid, 6), (QStringList{"53,780.16", "1,000.00"}));
    // While no account is marked the net label holds a single space; each mark adds the balance
    // before a trailing space, 1,000.00 plus 53,780.16 giving 54,780.16.
    QCOMPARE(net->text(), QStringLiteral(" "));

    auto* model = grid->model();
    model->setData(model->index(1, 1), Qt::Checked, Qt::CheckStateRole);
    settle();
    QCOMPARE(net->text(), QStringLiteral("1,000.00 "));
    model->setData(model->index(0, 1), Qt::Checked, Qt::CheckStateRole);
    settle();
    QCOMPARE(net->text(), QStringLiteral("54,780.16 "));
    // Every ticked account is saved with NETBLNCE_FLG = -1.
    QCOMPARE(run.scalar(QStringLiteral("SELECT count(*) FROM ACCOUNT WHERE NETBLNCE_FLG = -1")).toInt(), 2);

    auto* target = run.find<QComboBox>("ConsolidatedScreen", "currencyBox");
    // Picking EUR renames column 6 and its sort-box entry and converts the net: 53,780.16 × 0.8 =
    // 43,024.13, plus 800.
    target->setCurrentIndex(target->findText(QStringLiteral("EUR")));
    QCOMPARE(model->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Amount in EUR"));
    QCOMPARE(run.find<QComboBox>("ConsolidatedScreen", "balanceSortBox")->itemText(4), QStringLiteral("Amount in EUR"));
    QCOMPARE(net->text(), QStringLiteral("43,824.13 ")); // 53,780.16 × 0.8 + 800
    // The chart follows the marks and the currency: smallest first, the net balance last.
    QCOMPARE(bars(run), (QStringList{"Euro fund 800.00", "A Sample 43024.13", "Net Balance 43824.13"}));
    QVERIFY(run.mdi().grab().save(QStringLiteral(SCREENSHOT_DIR "/chart-consolidated.png")));
    // Every bar tells its figures on hover.
    ChartView* view = run.find<ChartView>("ConsolidatedScreen", "balanceChart");
    // Hovering bar 0 gives its figures: 800 of 43,824.13 is 1.825 %, shown with one decimal as 1.8
    // %.
    QBarSet* set = qobject_cast<QHorizontalBarSeries*>(view->chart()->series().value(0))->barSets().value(0);
    emit set->hovered(true, 0);
    QCOMPARE(QToolTip::text(), QStringLiteral("Euro fund: 800.00 EUR \u00b7 1.8 % of the net balance"));
    emit set->hovered(false, 0);
    // Reset Zoom brings back the first view.
    auto* amounts = qobject_cast<QValueAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
    // The value axis range before zooming; key 0 on the view must restore exactly this pair.
    const std::pair firstView{amounts->min(), amounts->max()};
    view->chart()->zoom(2.5);
    QTest::keyClick(view, Qt::Key_0);
    QCOMPARE((std::pair{amounts->min(), amounts->max()}), firstView);

    // Allocation by currency, and the net balance over time as the accounts' balances came.
    auto* kind = run.find<QComboBox>("ConsolidatedScreen", "chartKindBox");
    kind->setCurrentIndex(ConsolidatedScreen::ByCurrency);
    emit kind->activated(ConsolidatedScreen::ByCurrency);
    // By currency, each currency gets one bar: USD carries the sample account's converted
    // 43,024.13, EUR the fund's 800.
    QCOMPARE(bars(run), (QStringList{"EUR 800.00", "USD 43024.13", "Net Balance 43824.13"}));
    kind->setCurrentIndex(ConsolidatedScreen::OverTime);
    emit kind->activated(ConsolidatedScreen::OverTime);
    // Over time the chart holds one line series with a point per distinct balance date, its last
    // point equal to the current net.
    auto* history = qobject_cast<QLineSeries*>(view->chart()->series().value(0));
    QCOMPARE(history->name(), QStringLiteral("Net balance in EUR"));
    QCOMPARE(history->points().last().y(), 43824.13);
    QCOMPARE(history->count(), run.scalar(QStringLiteral("SELECT count(DISTINCT DT) FROM RATE WHERE BLNCE IS NOT NULL")).toInt());
    view->chart()->zoom(3);
    QTest::keyClick(view, Qt::Key_0);
    const QDate firstBalance = QDate::fromString(
        run.scalar(QStringLiteral("SELECT min(DT) FROM RATE WHERE BLNCE IS NOT NULL")).toString(), Qt::ISODate);
    // After zoom and reset the time chart starts one Julian day before the first balance date.
    QCOMPARE(qobject_cast<ConsolidatedScreen*>(run.screen("ConsolidatedScreen"))->timeChart()->daysShown().first,
             firstBalance.toJulianDay() - 1);
    kind->setCurrentIndex(ConsolidatedScreen::ByAccount);
    emit kind->activated(ConsolidatedScreen::ByAccount);

    // Unticking the sample account leaves only the fund, in both the net label and the chart.
    model->setData(model->index(0, 1), Qt::Unchecked, Qt::CheckStateRole);
    settle();
    QCOMPARE(net->text(), QStringLiteral("800.00 "));
    QCOMPARE(bars(run), (QStringList{"Euro fund 800.00", "Net Balance 800.00"}));
    // The checked-items option filters the grid to marked rows and hides the check column.
    run.find<QRadioButton>("ConsolidatedScreen", "checkedItemsOption")->click();
    QCOMPARE(run.column(grid, 2), QStringList{"Euro fund"});
    QVERIFY(grid->isColumnHidden(1));

    run.find<QRadioButton>("ConsolidatedScreen", "allItemsOption")->click();
    auto* sort = run.find<QComboBox>("ConsolidatedScreen", "balanceSortBox");
    // Entry 4 is "Amount in EUR"; ascending puts 800 before 43,024.13 and the direction button
    // reverses it.
    sort->setCurrentIndex(4);
    emit sort->activated(4);
    QCOMPARE(run.column(grid, 2), (QStringList{"Euro fund", "A Sample"}));
    QTest::mouseClick(run.find<QToolButton>("ConsolidatedScreen", "balanceDirectionButton"), Qt::LeftButton);
    QCOMPARE(run.column(grid, 2), (QStringList{"A Sample", "Euro fund"}));
}

void TestCurrencyScreens::consolidatedDetails() {
    TestHome home;
    Run run(home);
    // One detail done (-1), one open (0) and one with no date and a NULL completion, whose row
    // must show no check box at all.
    run.context.database->exec(QStringLiteral(
        "INSERT INTO ACCOUNT_DETAIL (ACCT_KY, ACCT_DTL_NM, RMND_DT, TSK_CMPLTE, ACCT_DTL_DSC) VALUES "
        "(1, 'Renew 50% card', '2026-04-10', 0, 'yearly'), (1, 'File taxes', '2026-02-01', -1, ''), (1, 'Call', NULL, NULL, '')"));
    run.mdi().action(QStringLiteral("showConsolidatedScreenAction"))->trigger();
    run.find<QTabWidget>("ConsolidatedScreen", "tabs")->setCurrentIndex(ConsolidatedScreen::Detail);
    QCOMPARE(run.find<QStatusBar>("ConsolidatedScreen", "statusBar")->currentMessage(),
             QStringLiteral("This screen helps analyse Account Details and reminders from all the accounts."));
    auto* grid = run.find<QTableView>("ConsolidatedScreen", "detailGrid");
    QCOMPARE(grid->model()->rowCount(), 3);
    // A -1 completion reads back as Checked; a NULL one gives an invalid check state, so the view
    // draws no box.
    QCOMPARE(grid->model()->index(1, 5).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(!grid->model()->index(2, 5).data(Qt::CheckStateRole).isValid());

    auto* column = run.find<QComboBox>("ConsolidatedScreen", "searchColumnBox");
    // Searching column 4 for "50%" brings back only the item whose name holds that text.
    column->setCurrentIndex(4);
    run.find<QLineEdit>("ConsolidatedScreen", "searchEdit")->setText(QStringLiteral("50%"));
    QTest::mouseClick(run.find<QPushButton>("ConsolidatedScreen", "searchButton"), Qt::LeftButton);
    QCOMPARE(run.column(grid, 6), QStringList{"Renew 50% card"});

    // Reminders in the next two months from 15 March: 10 April only; in the last two: 1 February.
    column->setCurrentIndex(0);
    run.find<QRadioButton>("ConsolidatedScreen", "reminderRangeOption")->click();
    // A count that is not a number is refused with a message before any search.
    run.find<QLineEdit>("ConsolidatedScreen", "rangeCountEdit")->setText(QStringLiteral("two"));
    QTest::mouseClick(run.find<QPushButton>("ConsolidatedScreen", "searchButton"), Qt::LeftButton);
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The number of weeks, months or years must be a number."));
    run.find<QLineEdit>("ConsolidatedScreen", "rangeCountEdit")->setText(QStringLiteral("2"));
    QTest::mouseClick(run.find<QPushButton>("ConsolidatedScreen", "searchButton"), Qt::LeftButton);
    QCOMPARE(run.column(grid, 6), QStringList{"Renew 50% card"});
    // Entry 1 of the direction box looks back instead of ahead, so only the past reminder matches.
    run.find<QComboBox>("ConsolidatedScreen", "rangeDirectionBox")->setCurrentIndex(1);
    QTest::mouseClick(run.find<QPushButton>("ConsolidatedScreen", "searchButton"), Qt::LeftButton);
    QCOMPARE(run.column(grid, 6), QStringList{"File taxes"});
    run.find<QRadioButton>("ConsolidatedScreen", "allRemindersOption")->click();
    // Going back to all reminders empties the count box.
    QVERIFY(run.find<QLineEdit>("ConsolidatedScreen", "rangeCountEdit")->text().isEmpty());

    // Sorted by name both ways.
    run.find<QComboBox>("ConsolidatedScreen", "detailSortBox")->setCurrentIndex(4);
    QTest::mouseClick(run.find<QPushButton>("ConsolidatedScreen", "searchButton"), Qt::LeftButton);
    QCOMPARE(run.column(grid, 6), (QStringList{"Call", "File taxes", "Renew 50% card"}));
    QTest::mouseClick(run.find<QToolButton>("ConsolidatedScreen", "detailDirectionButton"), Qt::LeftButton);
    QTest::mouseClick(run.find<QPushButton>("ConsolidatedScreen", "searchButton"), Qt::LeftButton);
    QCOMPARE(run.column(grid, 6), (QStringList{"Renew 50% card", "File taxes", "Call"}));
    // The report title follows the detail tab of the consolidated screen.
    QCOMPARE(run.mdi().reportTarget()->title, QStringLiteral("Consolidated Account Details"));
}

// Each inner scope destroys its Run before the next one starts, so every start reads what the
// previous close stored in the same home.
void TestCurrencyScreens::screensAreRemembered() {
    TestHome home;
    {
        Run run(home);
        run.mdi().action(QStringLiteral("showConsolidatedScreenAction"))->trigger();
        // close() must succeed for the open screens to be stored.
        QVERIFY(run.mdi().close());
    }
    {
        Run run(home);
        QVERIFY(run.screen("ConsolidatedScreen"));
        QVERIFY(!run.mdi().action(QStringLiteral("showConsolidatedScreenAction"))->isEnabled());
        run.mdi().action(QStringLiteral("showCurrencyScreenAction"))->trigger();
        QVERIFY(run.mdi().close());
    }
    Run run(home);
    QVERIFY(run.screen("CurrencyScreen"));
    // The third start opens the currency screen, and the consolidated screen must be gone once
    // events have run.
    QTRY_VERIFY(!run.screen("ConsolidatedScreen"));
}

// For each screen and each of its first two tabs, no widget may be out of sight and no mnemonic
// may clash; the offending names are printed on failure, then a screenshot is saved.
void TestCurrencyScreens::screenshots() {
    TestHome home;
    Run run(home);
    for (const char* screen : {"CurrencyScreen", "ConsolidatedScreen"}) {
        // The action to trigger is chosen by comparing the screen's name.
        run.mdi().action(QLatin1String(screen) == QLatin1String("CurrencyScreen") ? QStringLiteral("showCurrencyScreenAction")
                                                                               : QStringLiteral("showConsolidatedScreenAction"))
            ->trigger();
        auto* tabs = run.find<QTabWidget>(screen, "tabs");
        for (int tab = 0; tab < 2; ++tab) {
            tabs->setCurrentIndex(tab);
            settle();
            QVERIFY2(outOfSight(&run.mdi()).isEmpty(), qPrintable(outOfSight(&run.mdi()).join(QLatin1Char('\n'))));
        QVERIFY2(mnemonicClashes(&run.mdi()).isEmpty(), qPrintable(mnemonicClashes(&run.mdi()).join(QLatin1Char('\n'))));
            QVERIFY(run.mdi().grab().save(QStringLiteral(SCREENSHOT_DIR "/%1-tab%2.png").arg(QLatin1String(screen)).arg(tab)));
        }
    }
}

// QTEST_MAIN supplies main() with the application object; the moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestCurrencyScreens)
#include "tst_currencyscreens.moc"
