/*
 * Qt Test cases that drive the program's start sequence end to end, each against a fresh TestHome
 * directory. Most tests build a ProgramRun (aliased Run), which holds the context, the Startup and
 * the scripted dialogs, then call Startup::run. A result of std::nullopt means the main window is
 * up and the program keeps running; a value is the exit status, and tests expect 1 after a refusal
 * or a damaged file. ScriptedDialogs records each message shown and hands out the queued answers
 * in order. Failure paths also check that the data file's bytes are unchanged and that no main
 * window exists.
 */
#include "Fixtures.h"
#include "ProgramRun.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/program/AppContext.h"
#include "core/storage/DataFile.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/Startup.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include <csignal>

// QTest runs these private slots in the order they are declared, and calls each name_data slot to
// supply the rows for the slot of that name.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void firstStartMakesAPrivateHome();
    void homeHoldsOnlyTheData();
    void signalEndsLikeExitWithoutQuestions();
    void menuBar_data();
    void menuBar();
    void startupScreen_data();
    void startupScreen();
    void olderFileIsUpgradedOnStart();
    void secondCopyIsRefused();
    void badDataFileEndsTheProgram();
    void failedDailySnapshotIsToldAndTheProgramStarts();
    void refusedSchemaOffersTheCheck();
    void damagedPagesEndTheStartBeforeTheWindowShows();

private:
    using Run = ProgramRun;
};

// The home path contains a space, and an oversized error log is already there before the first
// start.
void TestStartup::firstStartMakesAPrivateHome() {
    TestHome home;
    const HomePaths paths(home.path() + QStringLiteral("/new home"), home.configDir());
    QVERIFY(QDir().mkpath(paths.home()));
    QFile log(paths.errorLog());
    // The log is grown to 10,001,001 bytes, and the start must remove it (checked at the end)
    // without showing any message.
    QVERIFY(log.open(QIODevice::WriteOnly) && log.resize(10'001'001));
    log.close();

    ModalCloser tips;
    ScriptedDialogs dialogs;
    AppContext context(paths, dialogs, testToday);
    Startup start(context);
    // std::nullopt means the start went through and left the window open; an empty texts() list
    // means no message was shown on the way.
    QCOMPARE(start.run(), std::nullopt);
    QCOMPARE(dialogs.texts(), QStringList());

    MainWindow* window = start.mainWindow();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->objectName(), QStringLiteral("MainWindow"));
    QVERIFY(window->windowTitle().startsWith(QStringLiteral("Tamarindledger")));
    QCOMPARE(window->findChild<QAction*>(QStringLiteral("securityAction"))->text(),
             QStringLiteral("Add &Login Security"));
    // Owner-only permissions: the database directory is 0700 and the data file is 0600.
    QCOMPARE(unixMode(paths.databaseDir()), 0700);
    QCOMPARE(unixMode(paths.dataFile()), 0600);
    QVERIFY(!QFile::exists(paths.errorLog()));
    // A brand-new data file already holds 31 RATE rows.
    QCOMPARE(context.database->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(), 31);
}

void TestStartup::homeHoldsOnlyTheData() {
    TestHome home;
    {
        // Run lives only inside this block, so its destructor performs the clean exit before the
        // directory listings below.
        Run run(home);
        QCOMPARE(run.start.run(), std::nullopt);
        // close() returns true only if the window accepted the close.
        QVERIFY(run.start.mainWindow()->close());
    }
    // Hidden entries are listed as well, so any stray file in the home would make this fail;
    // window settings live under configDir instead (checked below).
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("database")});
    // No journal or temporary file after a clean exit: the data file and the day's snapshot.
    QCOMPARE(QDir(home.paths().databaseDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("snapshots"), QStringLiteral("Tamarindledger-1.mdb")}));
    const QStringList snapshots = QDir(home.paths().databaseDir() + QStringLiteral("/snapshots")).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(snapshots.size(), 1);
    // The message argument prints the real snapshot name if the check fails.
    QVERIFY2(snapshots.first().contains(QStringLiteral("_daily_1-31")), qPrintable(snapshots.first()));
    QVERIFY(QSettings(home.paths().windowSettings(), QSettings::IniFormat).contains(QStringLiteral("geometry")));
    QVERIFY(home.paths().windowSettings().startsWith(home.configDir()));

    // A copy a sync tool left beside the data file is told at the next start, and left alone.
    const QString copy = home.paths().databaseDir() + QStringLiteral("/Tamarindledger-1.sync-conflict-20261213-101500-XYZ.mdb");
    QVERIFY(QFile::copy(home.paths().dataFile(), copy));
    // The copy's bytes are kept so the last check can prove that neither start wrote to it.
    const QByteArray copied = fileBytes(copy);
    // What a save killed before its rename left is dropped; the data file holds the last whole save.
    const QString unfinished = home.paths().dataFile() + QStringLiteral(".saving");
    QVERIFY(QFile::copy(home.paths().dataFile(), unfinished));
    {
        Run run(home);
        // No declines the offer to compare, so this start only reports the copy and removes the
        // .saving file.
        run.dialogs.answers = {Dialogs::Answer::No};
        QCOMPARE(run.start.run(), std::nullopt);
        QVERIFY(!QFile::exists(unfinished));
        // value(0) returns an empty string when nothing was shown, so the check fails instead of
        // indexing past the end.
        QVERIFY(run.dialogs.texts().value(0).startsWith(QStringLiteral("Beside the data file are copies")));
        QVERIFY(run.dialogs.texts().value(0).contains(QStringLiteral("sync-conflict-20261213-101500-XYZ.mdb — changed")));
    }
    // Asked to, it compares the copy with the data file, reading the copy only.
    {
        Run run(home);
        run.dialogs.answers = {Dialogs::Answer::Yes};
        QString summary;
        int rows = -1;
        // run() blocks inside the compare dialog's modal loop, so a 5 ms timer polls for that
        // dialog by object name, reads its summary and row count, and rejects it so run() can
        // return.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != QStringLiteral("CompareCopyDialog"))
                return;
            summary = dialog->findChild<QLabel*>(QStringLiteral("summaryLabel"))->text();
            rows = dialog->findChild<QTableWidget*>(QStringLiteral("differencesTable"))->rowCount();
            dialog->reject();
        });
        look.start(5);
        QCOMPARE(run.start.run(), std::nullopt);
        // Even when the contents match, the differences table has exactly one row.
        QCOMPARE(rows, 1);
        QCOMPARE(summary, QStringLiteral("The copy holds the same accounts and entries as the data file."));
    }
    QCOMPARE(fileBytes(copy), copied);
}

// Each row gives an action's object name, its expected text with the & mnemonic marker, and its
// shortcut as QKeySequence::toString text; an empty string means no shortcut.
void TestStartup::menuBar_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::newRow("showAccountScreenAction") << "showAccountScreenAction" << "&Show Account Screen" << "Ctrl+1";
    QTest::newRow("showConsolidatedScreenAction") << "showConsolidatedScreenAction" << "Show &Consolidated Screen" << "Ctrl+2";
    QTest::newRow("showCurrencyScreenAction") << "showCurrencyScreenAction" << "Set Currency Sc&reen" << "Ctrl+3";
    QTest::newRow("exitAction") << "exitAction" << "&Exit" << "Ctrl+Q";
    QTest::newRow("newAccountAction") << "newAccountAction" << "&New Account" << "Ctrl+N";
    QTest::newRow("renameAccountAction") << "renameAccountAction" << "&Change Account Name" << "";
    QTest::newRow("saveNewAccountAction") << "saveNewAccountAction" << "&Save New Account" << "";
    QTest::newRow("accountDetailsAction") << "accountDetailsAction" << "Account &Details" << "Ctrl+D";
    QTest::newRow("deleteAccountAction") << "deleteAccountAction" << "De&lete Current Account" << "";
    QTest::newRow("openMemoAction") << "openMemoAction" << "Open &Memo" << "";
    QTest::newRow("helpAction") << "helpAction" << "&Help" << "Ctrl+H";
    QTest::newRow("howToStartAction") << "howToStartAction" << "How to &Start?" << "";
    QTest::newRow("showTipAction") << "showTipAction" << "Show a &Tip" << "";
    QTest::newRow("exportHtmlAction") << "exportHtmlAction" << "&Export to HTML Report" << "";
    QTest::newRow("reminderLeadTimeAction") << "reminderLeadTimeAction" << "Set &Reminder Alert" << "";
    QTest::newRow("changePasswordAction") << "changePasswordAction" << "Change Login &Password…" << "";
    QTest::newRow("newRecoveryKeyAction") << "newRecoveryKeyAction" << "New Recovery &Key…" << "";
    QTest::newRow("restoreSnapshotAction") << "restoreSnapshotAction" << "Restore from a Sna&pshot…" << "";
    QTest::newRow("backupAction") << "backupAction" << "&Backup Database to a File" << "";
    QTest::newRow("compactAction") << "compactAction" << "&Compact Database" << "";
    QTest::newRow("openDatabaseDirectoryAction") << "openDatabaseDirectoryAction" << "&Open Database Directory" << "";
    QTest::newRow("aboutAction") << "aboutAction" << "&About Tamarindledger" << "";
}

void TestStartup::menuBar() {
    QFETCH(QString, name);
    TestHome home;
    // Every row starts a new program in a new home, so rows do not depend on each other.
    Run run(home);
    QCOMPARE(run.start.run(), std::nullopt);
    const QAction* action = run.start.mainWindow()->findChild<QAction*>(name);
    QVERIFY(action);
    QTEST(action->text(), "caption");
    QTEST(action->shortcut().toString(), "shortcut");
}

// Each row runs an UPDATE on the data file before the start, together with whether a window should
// open. Blank and NULL values still start. Only exact names are accepted: 'frmcrrncy' and
// 'frmCrrncy ' are rejected, and setting USR also ends without a window.
void TestStartup::startupScreen_data() {
    QTest::addColumn<QString>("update");
    QTest::addColumn<bool>("window");
    QTest::newRow("account screen") << "UPDATE APPLICATION SET StrtupFrm = 'frmTamarindledger'" << true;
    QTest::newRow("blank") << "UPDATE APPLICATION SET StrtupFrm = '   '" << true;
    QTest::newRow("null") << "UPDATE APPLICATION SET StrtupFrm = NULL" << true;
    QTest::newRow("consolidated") << "UPDATE APPLICATION SET StrtupFrm = 'frmConsolidated'" << true;
    QTest::newRow("currency") << "UPDATE APPLICATION SET StrtupFrm = 'frmCrrncy'" << true;
    QTest::newRow("lower case") << "UPDATE APPLICATION SET StrtupFrm = 'frmcrrncy'" << false;
    QTest::newRow("trailing blank") << "UPDATE APPLICATION SET StrtupFrm = 'frmCrrncy '" << false;
    QTest::newRow("login set") << "UPDATE APPLICATION SET USR = 'me'" << false;
}

void TestStartup::startupScreen() {
    QFETCH(QString, update);
    QFETCH(bool, window);
    TestHome home;
    {
        ScriptedDialogs dialogs;
        QVERIFY(home.paths().prepare());
        DataFile(home.paths(), dialogs).openOrCreate()->exec(update);
    }
    // The trailing comment states that the login dialog is cancelled, which is the reason the
    // "login set" row opens no window.
    ModalCloser login(QStringLiteral("LoginDialog")); // cancelled
    Run run(home);
    const std::optional<int> status = run.start.run();
    QCOMPARE(status == std::nullopt, window);
    QCOMPARE(run.start.mainWindow() != nullptr, window);
    // QCOMPARE returns from the test on failure, so status is known to hold a value here; the
    // expected exit is 0, not the error status 1.
    if (!window)
        QCOMPARE(*status, 0);
}

void TestStartup::olderFileIsUpgradedOnStart() {
    TestHome home;
    QVERIFY(home.paths().prepare());
    // makeOlderFile writes an older data file at the data path before the start.
    makeOlderFile(home.paths().dataFile());
    Run run(home);
    QCOMPARE(run.start.run(), std::nullopt);
    Database& db = *run.context.database;
    // After the upgrade, the startup screen holds the stored name of the Account screen, both
    // accounts keep their names and currency, and RATE has 3 rows.
    QCOMPARE(db.scalar(QStringLiteral("SELECT StrtupFrm FROM APPLICATION")).toString(),
             storedScreenName(StartupScreen::Account));
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(ACCT_NM || '/' || CRRNCY_CD, ',') FROM ACCOUNT")).toString(),
             QStringLiteral("Pension/USD,Kid's fund/USD"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(), 3);
}

void TestStartup::secondCopyIsRefused() {
    TestHome home;
    // The first run stays alive for the whole test, so the second one starts while the first still
    // holds the home.
    Run first(home);
    QCOMPARE(first.start.run(), std::nullopt);
    const QByteArray before = fileBytes(home.paths().dataFile());

    Run second(home);
    QCOMPARE(second.start.run(), std::optional(1));
    QCOMPARE(second.dialogs.shown.size(), 1);
    const Dialogs::Message& m = second.dialogs.shown.first();
    QCOMPARE(m.text, QStringLiteral("Tamarindledger is already running."));
    QCOMPARE(m.caption, QStringLiteral("Tamarindledger"));
    QCOMPARE(m.icon, Dialogs::Icon::Exclamation);
    // A null database shows that the refused copy never opened the data file.
    QVERIFY(!second.context.database);
    QCOMPARE(fileBytes(home.paths().dataFile()), before);
    QVERIFY(first.start.mainWindow()->isVisible());
    QCOMPARE(first.context.database->scalar(QStringLiteral("SELECT count(*) FROM ACCOUNT")).toInt(), 1);
}

void TestStartup::badDataFileEndsTheProgram() {
    TestHome home;
    QVERIFY(home.paths().prepare());
    const QByteArray notes("These are my notes, not a database.\n");
    // Plain text written where the data file goes must be refused and left byte for byte as it
    // was.
    writeFile(home.paths().dataFile(), notes);
    Run run(home);
    QCOMPARE(run.start.run(), std::optional(1));
    QVERIFY(!run.start.mainWindow());
    QCOMPARE(run.dialogs.shown.size(), 1);
    const Dialogs::Message& m = run.dialogs.shown.first();
    QCOMPARE(m.icon, Dialogs::Icon::Critical);
    QCOMPARE(m.caption, QStringLiteral("Tamarindledger"));
    QCOMPARE(m.text, QStringLiteral("The program could not start: the data file %1 is damaged or is not a data file "
                                    "of this program. Look into it with Tools | Check Data File, or go back to a backup.")
                         .arg(home.paths().dataFile()));
    QCOMPARE(fileBytes(home.paths().dataFile()), notes);
}

void TestStartup::failedDailySnapshotIsToldAndTheProgramStarts() {
    TestHome home;
    QVERIFY(home.paths().prepare());
    // A file where the snapshots folder goes: as a full disk, no snapshot can be written.
    writeFile(home.paths().databaseDir() + QStringLiteral("/snapshots"), "in the way");
    Run run(home);
    QCOMPARE(run.start.run(), std::nullopt);
    QVERIFY(run.start.mainWindow()->accountScreen());
    // The snapshot failure is reported as the first message, but the start still goes through and
    // the account screen is present.
    QVERIFY2(run.dialogs.texts().value(0).startsWith(QStringLiteral("Today's snapshot of the data file was not kept")),
             qPrintable(run.dialogs.texts().value(0)));
}

void TestStartup::refusedSchemaOffersTheCheck() {
    TestHome home;
    {
        ScriptedDialogs dialogs;
        QVERIFY(home.paths().prepare());
        // Dropping a view leaves a file that opens but whose schema is refused; the reason is
        // written to the error log.
        DataFile(home.paths(), dialogs).openOrCreate()->exec(QStringLiteral("DROP VIEW Q_LatestAcctBlnce"));
    }
    const QByteArray before = fileBytes(home.paths().dataFile());
    Run run(home);
    // Yes accepts "Check the data file now?", so a third message shows the check's result with its
    // "Schema: " section.
    run.dialogs.answers = {Dialogs::Answer::Yes};
    QCOMPARE(run.start.run(), std::optional(1));
    QCOMPARE(run.dialogs.shown.size(), 3);
    QVERIFY(run.dialogs.shown[0].text.contains(QStringLiteral("is damaged or is not a data file of this program")));
    QVERIFY(fileBytes(home.paths().errorLog()).contains("view Q_LatestAcctBlnce is missing"));
    QVERIFY(run.dialogs.shown[1].text.startsWith(QStringLiteral("Check the data file now?")));
    QVERIFY2(run.dialogs.shown[2].text.contains(QStringLiteral("Schema: ")), qPrintable(run.dialogs.shown[2].text));
    QCOMPARE(fileBytes(home.paths().dataFile()), before);
}

void TestStartup::damagedPagesEndTheStartBeforeTheWindowShows() {
    TestHome home;
    makeLargeHome(home);
    // makeLargeHome fills the data file, and zeroPageAmongEntries then damages one page in the
    // middle of the entries.
    zeroPageAmongEntries(home.paths().dataFile());
    const QByteArray before = fileBytes(home.paths().dataFile());
    Run run(home);
    // No declines the check, so exactly two messages appear: the damage notice and the offer.
    run.dialogs.answers = {Dialogs::Answer::No};
    QCOMPARE(run.start.run(), std::optional(1));
    QVERIFY(!run.start.mainWindow());
    QCOMPARE(run.dialogs.shown.size(), 2);
    QVERIFY(run.dialogs.shown[0].text.contains(QStringLiteral("is damaged or is not a data file of this program")));
    QVERIFY(run.dialogs.shown[1].text.startsWith(QStringLiteral("Check the data file now?")));
    QCOMPARE(fileBytes(home.paths().dataFile()), before);
    // No day's copy of it replaces a sound one.
    QVERIFY(QDir(home.paths().databaseDir() + QStringLiteral("/snapshots")).entryList(QDir::Files).isEmpty());
}

void TestStartup::signalEndsLikeExitWithoutQuestions() {
    TestHome home;
    {
        Run run(home);
        QCOMPARE(run.start.run(), std::nullopt);
        // The startup screen is changed directly in the database, and "99" is typed into the
        // balance field, before the signal arrives.
        run.db().exec(QStringLiteral("UPDATE APPLICATION SET StrtupFrm = 'frmCrrncy'"));
        QTest::keyClicks(run.mdi().findChild<QLineEdit*>(QStringLiteral("balanceEdit")), QStringLiteral("99"));
        // The stored balances are read before the signal so they can be compared with what the
        // file holds after it.
        const QByteArray entries = run.scalar(QStringLiteral("SELECT group_concat(BLNCE) FROM RATE")).toByteArray();
        // A dialog open at the time is cancelled first.
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        QDialog open(run.start.mainWindow());
        QCOMPARE(open.exec(), int(QDialog::Rejected));
        // QTRY_VERIFY keeps processing events until the window hides or the timeout runs out.
        QTRY_VERIFY(!run.start.mainWindow()->isVisible());
        QCOMPARE(run.dialogs.texts(), QStringList());
        // The lock file is still there because the Run object has not been destroyed yet.
        QVERIFY(QFile::exists(home.paths().lockFile()));
        ScriptedDialogs dialogs;
        // A separate DataFile reopens the file to see exactly what was written to disk.
        const std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
        QCOMPARE(db->scalar(QStringLiteral("SELECT group_concat(BLNCE) FROM RATE")).toByteArray(), entries);
        // The startup screen value written at the start of the test has been replaced with the
        // Account screen's stored name.
        QCOMPARE(db->scalar(QStringLiteral("SELECT StrtupFrm FROM APPLICATION")).toString(),
                 storedScreenName(StartupScreen::Account));
    }
    // Destroying the Run at the end of the block removes the lock file and leaves the window
    // geometry saved.
    QVERIFY(!QFile::exists(home.paths().lockFile()));
    QVERIFY(QSettings(home.paths().windowSettings(), QSettings::IniFormat).contains(QStringLiteral("geometry")));
}

// QTEST_MAIN creates the QApplication the widgets need and runs every slot, including the
// data-driven ones once per row.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
