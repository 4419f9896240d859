/*
 * Checks, through Qt's accessibility layer and simulated keys, that the program's windows work
 * without a mouse and with a screen reader. Each free helper walks one window's widget tree and
 * returns its findings as text lines that begin with the window's object name; an empty list means
 * nothing was found. The test slots start the program in a test home and open its screens, dialogs
 * and tabs in turn. They pass each window to the helpers and compare the gathered findings with an
 * empty list, so one failure shows every offender. Some helpers change the current tab, so a
 * visited window is left on its last pages.
 */
#include "ProgramRun.h"
#include "core/accounts/AccountEntries.h"
#include "gui/account/AccountScreen.h"
#include "gui/account/ImportDialog.h"
#include "gui/account/RateExplanationDialog.h"
#include "gui/details/AccountDetailsWindow.h"
#include "gui/details/LeadTimeDialog.h"
#include "gui/details/RecurrenceDialog.h"
#include "gui/details/ReminderDialog.h"
#include "gui/help/HelpWindow.h"
#include "gui/help/TipDialog.h"
#include "gui/maintenance/BackupDialog.h"
#include "gui/maintenance/LoginDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QShortcut>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Every control a screen reader can reach by the keyboard in the window,
// shown or on a tab not shown, that has no accessible name.
QStringList unnamed(QWidget* window) {
    // Collects one line per offender in the form "window: control (class in parent)", so a widget
    // with no object name can still be found by its class and its parent.
    QStringList found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Only widgets that Tab can reach are checked. findChildren never returns the window
        // itself, so the last test skips any child that is a window of its own, such as an owned
        // dialog. Menus are skipped here.
        if (!(w->focusPolicy() & Qt::TabFocus) || qobject_cast<QMenu*>(w) || w->isWindow() != (w == window))
            continue;
        if (w->parentWidget() && w->parentWidget()->inherits("QAbstractSpinBox"))
            continue; // the spin box's own line edit speaks through the box
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); area && area->viewport() == w)
            continue; // the view carries the name
        if (w->inherits("QTabBar"))
            continue; // the tab widget carries the name
        // A widget is reported if it has no accessible interface or if its name is empty or only
        // spaces. Visibility is not checked, so widgets on hidden tab pages are found as well.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
            found << QStringLiteral("%1: %2 (%3 in %4)")
                         .arg(window->objectName(), w->objectName(), QLatin1String(w->metaObject()->className()),
                              w->parentWidget() ? w->parentWidget()->objectName() : QString());
    }
    return found;
}

// The underlined letters of the controls shown together that two of them
// share, and the tabs and worded buttons that have none.
QStringList clashingLetters(QWidget* window) {
    // Maps each lowercased underlined letter to every text that uses it. A QMultiHash keeps all
    // the owners, so a letter with two or more entries is a clash.
    QMultiHash<QChar, QString> owners;
    QStringList found;
    // Records the underlined letter of the text, if it has one. Otherwise the text is reported
    // only when a letter is required and the text holds two ASCII letters in a row, so symbols,
    // digits and one-letter captions need none. Example: "&Save" and "&Show" both store 's' and
    // later yield one "Alt+s" line that names both.
    const auto add = [&owners, &found, window](const QString& text, const QString& owner, bool needsLetter) {
        static const QRegularExpression mnemonic(QStringLiteral("&([^&])"));
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{2}"));
        if (const QRegularExpressionMatch m = mnemonic.match(text); m.hasMatch())
            owners.insert(m.captured(1).front().toLower(), owner);
        else if (needsLetter && text.contains(word))
            found << QStringLiteral("%1: no underlined letter in %2").arg(window->objectName(), owner);
    };
    // Buttons in a button box need no letter, but any letter they have still joins the clash
    // check. A label counts only when it has a buddy, whose focus its letter moves. All tab
    // captions are checked whichever page is shown, since the bar shows them all.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo also works on a window that is not shown yet, and it leaves out widgets on
        // tab pages that are not current, so callers run this again for each page. Widgets of
        // nested windows are left to their own visit.
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        // A dialog's button box answers Enter and Escape; a tool button is an icon.
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && !w->inherits("QToolButton"))
            add(button->text(), button->text(), !qobject_cast<QDialogButtonBox*>(w->parentWidget()));
        else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            add(label->text(), label->text(), false);
        else if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i), tabs->tabText(i), true);
    }
    // Menu bar titles share the window's Alt letters with its controls, so they go into the same
    // table, and each one must have a letter.
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->menuBar())
        for (QAction* menu : main->menuBar()->actions())
            add(menu->text(), menu->text(), true);
    // uniqueKeys gives each letter once, so a clash among three controls is reported on one line
    // rather than once per pair.
    for (const QChar letter : owners.uniqueKeys())
        if (owners.count(letter) > 1)
            found << QStringLiteral("%1: Alt+%2 for %3").arg(window->objectName(), letter, QStringList(owners.values(letter)).join(QStringLiteral(", ")));
    return found;
}

// Menu items without an underlined letter, or sharing one within their menu.
QStringList menuLetters(QWidget* window) {
    static const QRegularExpression mnemonic(QStringLiteral("&([^&])"));
    QStringList found;
    // Each titled menu anywhere under the window gets its own letter table, because letters need
    // to differ only within one open menu.
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        if (menu->title().isEmpty())
            continue; // a control's own menu, such as the calendar's months
        QHash<QChar, QString> owners;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || action->text().isEmpty())
                continue;
            // The first item with a letter keeps it, and each later item with that letter is
            // reported against the first one. So three items underlining 'o' give two lines.
            const QRegularExpressionMatch m = mnemonic.match(action->text());
            if (!m.hasMatch())
                found << QStringLiteral("%1: no underlined letter in %2").arg(menu->title(), action->text());
            else if (const QChar letter = m.captured(1).front().toLower(); owners.contains(letter))
                found << QStringLiteral("%1: Alt+%2 for %3 and %4").arg(menu->title(), letter, owners[letter], action->text());
            else
                owners.insert(letter, action->text());
        }
    }
    return found;
}

// Keys bound twice where both bindings are live at once: a window-wide
// action against anything, or two widget shortcuts one within the other.
QStringList keysBoundTwice(QWidget* window) {
    // One key bound by one action or shortcut, together with the widget it is live within and a
    // label for the report.
    struct Binding {
        QKeySequence key;
        const QWidget* scope; // nullptr: the whole window
        QString what;
    };
    std::vector<Binding> bindings;
    for (QAction* action : window->findChildren<QAction*>()) {
        // An action of a menu window of its own (a subwindow's system menu) is live only while it is open.
        const auto* owner = qobject_cast<QWidget*>(action->parent());
        // An action whose parent widget belongs to another window is skipped. An action with no
        // widget parent gets a null owner, so below it counts as window-wide.
        if (owner && owner->window() != window)
            continue;
        // Window and application contexts reach the whole window. Any other context ties the
        // binding to its owner widget, and scopes are later compared by ancestry.
        const bool windowWide = action->shortcutContext() == Qt::WindowShortcut ||
                                action->shortcutContext() == Qt::ApplicationShortcut;
        // An action can hold several key sequences, and each one becomes a binding of its own.
        for (const QKeySequence& key : action->shortcuts())
            bindings.push_back({key, windowWide ? nullptr : owner, action->text()});
    }
    for (QShortcut* shortcut : window->findChildren<QShortcut*>()) {
        auto* owner = qobject_cast<QWidget*>(shortcut->parent());
        // A QShortcut counts as window-wide only in the window context. Any other context ties it
        // to its parent widget, whose object name labels it.
        for (const QKeySequence& key : shortcut->keys())
            bindings.push_back({key, shortcut->context() == Qt::WindowShortcut ? nullptr : owner,
                                owner ? owner->objectName() : QString()});
    }
    QStringList found;
    // Each pair is compared once, because j starts after i. n bindings therefore take n(n-1)/2
    // checks.
    for (std::size_t i = 0; i < bindings.size(); ++i)
        for (std::size_t j = i + 1; j < bindings.size(); ++j) {
            const Binding& a = bindings[i];
            const Binding& b = bindings[j];
            // Two bindings can fire together when either is window-wide, when both share a widget,
            // or when one widget contains the other. Widget shortcuts on two sibling grids may
            // share a key. Example: Ctrl+A scoped to a grid against a window-wide Ctrl+A action is
            // reported.
            const bool together = !a.scope || !b.scope || a.scope == b.scope || a.scope->isAncestorOf(b.scope) ||
                                  b.scope->isAncestorOf(a.scope);
            if (a.key == b.key && together)
                found << QStringLiteral("%1: %2 for %3 and %4")
                             .arg(window->objectName(), a.key.toString(), a.what, b.what);
        }
    return found;
}

// Every grid with rows that the window shows on any of its tabs, each
// reported once while its tab is shown.
void forEachGridShown(QWidget* window, const std::function<void(QAbstractItemView*)>& visit) {
    // Grids already visited, so a grid that stays visible across several tab states is reported
    // only once.
    QSet<QAbstractItemView*> seen;
    const auto visitShown = [&] {
        // A grid is visited only if it belongs to this window, is visible now and has a model with
        // at least one row, because the checks put the current cell on row 0.
        for (QAbstractItemView* grid : window->findChildren<QAbstractItemView*>())
            if (grid->window() == window && grid->isVisible() && grid->model() && grid->model()->rowCount() > 0 && !seen.contains(grid)) {
                seen.insert(grid);
                visit(grid);
            }
    };
    // The first pass takes the window as it stands. Then each page of each tab widget is made
    // current in turn, one tab widget at a time, and the last page of each stays current
    // afterwards.
    visitShown();
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            visitShown();
        }
}

// The grids that Tab or Shift+Tab do not leave.
QStringList gridsThatKeepTheFocus(QWidget* window) {
    QStringList found;
    // QApplication::focusWidget reports focus only within the active window, so the window is
    // activated first. If it never becomes active, one finding names it and no grid is checked.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return {window->objectName() + QStringLiteral(" not active")};
    forEachGridShown(window, [&found](QAbstractItemView* grid) {
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            // Before each direction the grid gets the focus again and a current cell at row 0,
            // column 0, so every key press starts from the same place.
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(0, 0));
            QTest::keyClick(grid, key);
            QWidget* focus = QApplication::focusWidget();
            // The focus counts as kept when no widget has it, when the grid itself has it, or when
            // a widget inside the grid has it, such as an open cell editor.
            if (!focus || focus == grid || grid->isAncestorOf(focus))
                found << grid->objectName() + (key == Qt::Key_Tab ? QStringLiteral(" (Tab)") : QStringLiteral(" (Shift+Tab)"));
        }
    });
    return found;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    // Every control is named, and every underlined letter and key leads to one control.
    void everyControlHasAName();
    void tabLeavesEveryGrid();
    void menuKeysOpenTheGridsMenu();
    void chartsAndBoxesSpeakAsShown();
    void standardKeysAreBound();
};

// The desktop's own keys do what they do everywhere.
void TestAccessibility::standardKeysAreBound() {
    TestHome home;
    ProgramRun run(home);
    // An empty result from run() goes with a started program whose main window the rest of the
    // test uses. The other tests expect a status number, and no main window, when the start ends
    // early.
    QCOMPARE(run.start.run(), std::nullopt);
    QList<QKeySequence> bound;
    // Every key of every action and QShortcut under the main window, whatever its context, goes
    // into one list.
    for (const QAction* action : run.mdi().findChildren<QAction*>())
        bound << action->shortcuts();
    for (const QShortcut* shortcut : run.mdi().findChildren<QShortcut*>())
        bound << shortcut->keys();
    // As a Linux desktop binds them (the test platform's own table is another's).
    for (const char* key : {"Ctrl+S", "Ctrl+Q", "Ctrl+F", "F1", "Ctrl+W"})
        QVERIFY2(bound.contains(QKeySequence(QLatin1String(key))), key);
    // Quit is checked on the exit action itself, not only as bound somewhere.
    QCOMPARE(run.mdi().action(QStringLiteral("exitAction"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

    // Select All in a grid selects every row.
    run.mdi().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&run.mdi()));
    // The entry grid gets the focus in the active window, so the key sequence reaches it as a
    // user's keys would.
    auto* grid = run.mdi().accountScreen()->findChild<QAbstractItemView*>(QStringLiteral("entryGrid"));
    grid->setFocus();
    QTest::keySequence(grid, QKeySequence(QStringLiteral("Ctrl+A")));
    // Select All passes only if the number of selected whole rows equals the model's row count.
    QCOMPARE(grid->selectionModel()->selectedRows().size(), grid->model()->rowCount());

    // Close closes the screen in view.
    QVERIFY(run.mdi().accountScreen()->isVisible());
    QTest::keySequence(grid, QKeySequence(QStringLiteral("Ctrl+W")));
    // The close may finish later, so QTRY_VERIFY waits. Afterwards the screen may be gone entirely
    // or only hidden.
    QTRY_VERIFY(!run.mdi().accountScreen() || !run.mdi().accountScreen()->isVisible());
}

void TestAccessibility::chartsAndBoxesSpeakAsShown() {
    TestHome home;
    ProgramRun run(home);
    QCOMPARE(run.start.run(), std::nullopt);
    // Reads one text from a widget's accessible interface. The interface is used without a check,
    // so each widget passed in must exist.
    const auto spoken = [](QWidget* widget, QAccessible::Text text) {
        return QAccessible::queryAccessibleInterface(widget)->text(text);
    };
    // The chart's page is made current before the chart's role and texts are read.
    run.mdi().accountScreen()->findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(AccountScreen::Chart);
    auto* chart = run.mdi().accountScreen()->findChild<QWidget*>(QStringLiteral("growthChart"));
    QCOMPARE(QAccessible::queryAccessibleInterface(chart)->role(), QAccessible::Chart);
    QCOMPARE(spoken(chart, QAccessible::Name), QStringLiteral("Growth chart"));
    // Only the start of the description is fixed, so more text may follow it. On failure the whole
    // description is printed.
    QVERIFY2(spoken(chart, QAccessible::Description).startsWith(QStringLiteral("Balances from 1/15/2019 to 9/30/2025, from 5,000.00 to 53,780.16. The latest rate is 10.92 %")),
             qPrintable(spoken(chart, QAccessible::Description)));
    run.mdi().accountScreen()->findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(AccountScreen::Projection);
    auto* projection = run.mdi().accountScreen()->findChild<QWidget*>(QStringLiteral("projectionChart"));
    // With no projection made, the projection chart's description says so rather than being empty.
    QCOMPARE(spoken(projection, QAccessible::Description), QStringLiteral("No projection has been made yet."));

    // The details window is built but not shown. Its date box is expected to speak its label's
    // text as its name.
    AccountDetailsWindow details(run.context, QStringLiteral("A Sample"));
    QCOMPARE(spoken(details.findChild<QWidget*>(QStringLiteral("dateEdit")), QAccessible::Name), QStringLiteral("Reminder Date:"));
    run.mdi().action(QStringLiteral("showConsolidatedScreenAction"))->trigger();
    // Both sort buttons are icon-only tool buttons, so each must carry this spoken name.
    for (const char* sort : {"balanceDirectionButton", "detailDirectionButton"})
        QCOMPARE(spoken(run.mdi().findChild<QToolButton*>(QLatin1String(sort)), QAccessible::Name),
                 QStringLiteral("Change the sort direction"));
    auto* bars = run.mdi().findChild<QWidget*>(QStringLiteral("balanceChart"));
    // The bar chart is checked to exist before spoken reads its description.
    QVERIFY(bars);
    QCOMPARE(spoken(bars, QAccessible::Description), QStringLiteral("No account has a balance to show."));
}

void TestAccessibility::tabLeavesEveryGrid() {
    TestHome home;
    ProgramRun run(home);
    QCOMPARE(run.start.run(), std::nullopt);
    // Findings from each screen are appended and compared with an empty list once, at the end, so
    // one run names every grid that keeps the focus.
    QStringList kept = gridsThatKeepTheFocus(&run.mdi());
    for (const char* action : {"showConsolidatedScreenAction", "showCurrencyScreenAction"}) {
        run.mdi().action(QLatin1String(action))->trigger();
        kept << gridsThatKeepTheFocus(&run.mdi());
    }
    // The account screen is brought back before the details window opens.
    run.mdi().action(QStringLiteral("showAccountScreenAction"))->trigger();
    AccountDetailsWindow details(run.context, QStringLiteral("A Sample"));
    // The details window must be shown, because gridsThatKeepTheFocus activates it and waits until
    // it is active.
    details.show();
    kept << gridsThatKeepTheFocus(&details);
    QCOMPARE(kept, QStringList());
}

void TestAccessibility::menuKeysOpenTheGridsMenu() {
    TestHome home;
    ProgramRun run(home);
    QCOMPARE(run.start.run(), std::nullopt);
    // The rates page is made current so the rate grid is visible when the keys are pressed.
    run.mdi().accountScreen()->findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(AccountScreen::Rates);
    auto* grid = run.mdi().accountScreen()->findChild<QAbstractItemView*>(QStringLiteral("rateGrid"));
    // Shift+F10 and the Menu key, the two usual keyboard ways to open a context menu, are tried in
    // turn.
    for (const QKeyCombination key : {QKeyCombination(Qt::ShiftModifier, Qt::Key_F10), QKeyCombination(Qt::Key_Menu)}) {
        // Each round activates the window again and puts the focus back on row 3, column 1 of the
        // rate grid, since the previous menu may have moved it.
        run.mdi().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&run.mdi()));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(3, 1));
        QString firstItem;
        // A zero-delay timer runs at the next pass of an event loop. firstItem is read right after
        // keyClick returns, so it is filled only if that pass came while the popup was open. A
        // disabled first item is recorded as "(disabled)" so the failure message can tell it apart
        // from a missing menu.
        QTimer::singleShot(0, [&firstItem] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                const QAction* first = menu->actions().first();
                firstItem = first->isEnabled() ? first->text() : QStringLiteral("(disabled)");
                menu->close();
            }
        });
        QTest::keyClick(grid, key.key(), key.keyboardModifiers());
        // The failure message names the key and what was found, which is empty when no menu
        // appeared.
        QVERIFY2(firstItem == QStringLiteral("E&xplain Rate…"), qPrintable(QKeySequence(key).toString() + QLatin1Char(' ') + firstItem));
    }
}

void TestAccessibility::everyControlHasAName() {
    TestHome home;
    ProgramRun run(home);
    QCOMPARE(run.start.run(), std::nullopt);
    QStringList missing;
    // Each window with each of its tabs shown in turn.
    auto visit = [&missing](QWidget* window) {
        // unnamed ignores visibility, so it runs once per window. clashingLetters depends on which
        // pages are shown, so it runs again for every tab page, and keysBoundTwice runs again with
        // it.
        missing << unnamed(window) << clashingLetters(window) << keysBoundTwice(window);
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
            for (int page = 0; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                missing << clashingLetters(window) << keysBoundTwice(window);
            }
    };

    visit(&run.mdi());
    // Menu item letters are checked once, and only on the main window.
    missing << menuLetters(&run.mdi());
    for (const char* action : {"showConsolidatedScreenAction", "showCurrencyScreenAction"}) {
        run.mdi().action(QLatin1String(action))->trigger();
        visit(&run.mdi());
    }
    run.mdi().action(QStringLiteral("showAccountScreenAction"))->trigger();
    AccountDetailsWindow details(run.context, QStringLiteral("A Sample"));
    visit(&details);

    // Entries of the current account feed the rate explanation dialog, with the start rate and the
    // period rate both computed for one fixed day.
    const AccountEntries entries(run.db(), run.context.currentAccountKey);
    const qint64 day = QDate(2021, 12, 31).toJulianDay();
    RateExplanationDialog explanation(RateExplanation::ofStartRate(entries, day), RateExplanation::ofPeriodRate(entries, day), false);
    // The import dialog is given a one-row CSV file in the test home to read.
    writeFile(home.path() + QStringLiteral("/entries.csv"), "Date,Investment\n2030-01-01,100\n");
    ImportDialog import(run.context, run.context.currentAccountKey, home.path() + QStringLiteral("/entries.csv"));
    LoginDialog login(run.context, LoginDialog::Use::Add);
    BackupDialog backup(run.context);
    TipDialog tip(run.context, true);
    HelpWindow help;
    LeadTimeDialog leadTime(run.context);
    RecurrenceDialog recurrence(run.context);
    ReminderDialog reminder({1, 1, QStringLiteral("A Sample"), QStringLiteral("Renew"), QStringLiteral("Fixed term"),
                             QDate(2026, 3, 20), 1});
    // The dialogs differ in type, so they are listed as plain QWidget pointers. None of them is
    // shown, which clashingLetters allows for through isVisibleTo.
    for (QWidget* window : std::initializer_list<QWidget*>{&explanation, &import, &login, &backup, &tip, &help, &leadTime,
                                                           &recurrence, &reminder})
        visit(window);
    // The same finding can come from several tab pages of one window, so duplicates are dropped
    // before the report.
    missing.removeDuplicates();
    // Each finding is printed before the single check, so a failure lists all of them.
    for (const QString& control : missing)
        qWarning("not named or not reached as shown: %s", qPrintable(control));
    QVERIFY(missing.isEmpty());
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
