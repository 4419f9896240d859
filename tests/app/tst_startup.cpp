/*
 * Starts the whole program in a fresh test home and checks what the start brings: the private home
 * of a first start, the menu captions and shortcuts, which stored start-up screens open a window,
 * the upgrade of an older data file, the refusal of a second copy, and the end on a file that is
 * no database. Each test builds its own TestHome. ProgramRun bundles the context, dialogs and
 * modStart that SubMain drives. SubMain giving no value goes with the main window staying up,
 * while a number is the status the program ends with.
 */
#include "Fixtures.h"
#include "ProgramRun.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "app/frmMDI.h"
#include "app/modStart.h"
#include "db/clsCreateMDB.h"
#include "platform/AppContext.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTest>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void firstStartMakesAPrivateHome();
    void menuBar_data();
    void menuBar();
    void startupScreen_data();
    void startupScreen();
    void olderFileIsUpgradedOnStart();
    void secondCopyIsRefused();
    void badDataFileEndsTheProgram();

private:
    using Run = ProgramRun;
};

void TestStartup::firstStartMakesAPrivateHome() {
    TestHome home;
    // The home folder's name contains a space, so the start must handle such a path.
    const HomePaths paths(home.path() + QStringLiteral("/new home"));
    QVERIFY(QDir().mkpath(paths.home()));
    QFile log(paths.errorLog());
    // An error log of 10,001,001 bytes is planted before the start, and after the start no file
    // may remain at that path.
    QVERIFY(log.open(QIODevice::WriteOnly) && log.resize(10'001'001));
    log.close();

    ModalCloser tips;
    ScriptedDialogs dialogs;
    AppContext context(paths, dialogs, testToday);
    modStart start(context);
    QCOMPARE(start.SubMain(), std::nullopt);
    // A first start shows no message at all.
    QCOMPARE(dialogs.texts(), QStringList());

    frmMDI* window = start.mainWindow();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->objectName(), QStringLiteral("frmMDI"));
    QVERIFY(window->windowTitle().startsWith(QStringLiteral("Tamarindledger")));
    QCOMPARE(window->findChild<QAction*>(QStringLiteral("mnuSecurity"))->text(),
             QStringLiteral("Add Login Security"));
    // The data folder is for the owner alone (0700), and the data file can be read and written by
    // the owner alone (0600).
    QCOMPARE(unixMode(paths.databaseDir()), 0700);
    QCOMPARE(unixMode(paths.dataFile()), 0600);
    QVERIFY(QFile::exists(paths.sampleFile()));
    QVERIFY(!QFile::exists(paths.errorLog()));
    // A new data file starts with 31 entries, the same count the companion's entries test finds
    // for the sample account.
    QCOMPARE(context.AppDatabase->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(), 31);
}

void TestStartup::menuBar_data() {
    // Each row names an action with its expected caption and shortcut. An empty shortcut means the
    // action has none, since an empty key sequence prints as an empty string.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::newRow("mnuShwAccnt") << "mnuShwAccnt" << "&Show Account Screen" << "Ctrl+A";
    QTest::newRow("mnuCategorized") << "mnuCategorized" << "Show &Consolidated Screen" << "Ctrl+S";
    QTest::newRow("mnuCrrncy") << "mnuCrrncy" << "Set Currency Screen" << "Ctrl+R";
    // mnuDltCrrntAccnt carries the caption Exit, whatever its name suggests.
    QTest::newRow("mnuDltCrrntAccnt") << "mnuDltCrrntAccnt" << "Exit" << "Ctrl+E";
    QTest::newRow("mnuNew") << "mnuNew" << "&New Account" << "Ctrl+N";
    QTest::newRow("mnuChnge") << "mnuChnge" << "Change Account Name" << "";
    QTest::newRow("mnuSave") << "mnuSave" << "Save New Account" << "";
    QTest::newRow("mnuAcctDtl") << "mnuAcctDtl" << "Account Details" << "Ctrl+D";
    QTest::newRow("mnuDel") << "mnuDel" << "Delete Current Account" << "";
    QTest::newRow("mnuMemoOpen") << "mnuMemoOpen" << "Open Memo" << "";
    QTest::newRow("mnuHelp") << "mnuHelp" << "&Help" << "Ctrl+H";
    QTest::newRow("mnuStart") << "mnuStart" << "How to Start?" << "";
    QTest::newRow("mnuTip") << "mnuTip" << "Show a &Tip" << "";
    QTest::newRow("mnuExportHTML") << "mnuExportHTML" << "Export to HTML Report" << "";
    QTest::newRow("mnuSetReminder") << "mnuSetReminder" << "Set Reminder Alert" << "";
    QTest::newRow("mnuBackupDBFile") << "mnuBackupDBFile" << "Backup Database to a File" << "";
    QTest::newRow("mnuCompactDB") << "mnuCompactDB" << "Compact Database" << "";
    QTest::newRow("mnuDBDir") << "mnuDBDir" << "Open Database Directory" << "";
    QTest::newRow("mnuAbout") << "mnuAbout" << "&About Tamarindledger" << "";
}

void TestStartup::menuBar() {
    QFETCH(QString, name);
    TestHome home;
    Run run(home);
    // Each row starts a whole program in its own home in order to read one action.
    QCOMPARE(run.start.SubMain(), std::nullopt);
    const QAction* action = run.start.mainWindow()->findChild<QAction*>(name);
    QVERIFY(action);
    QTEST(action->text(), "caption");
    QTEST(action->shortcut().toString(), "shortcut");
}

void TestStartup::startupScreen_data() {
    // Each update runs on a new data file before the start, and window says whether the main
    // window is expected.
    QTest::addColumn<QString>("update");
    QTest::addColumn<bool>("window");
    QTest::newRow("account screen") << "UPDATE APPLICATION SET StrtupFrm = 'frmTamarindledger'" << true;
    QTest::newRow("blank") << "UPDATE APPLICATION SET StrtupFrm = '   '" << true;
    QTest::newRow("null") << "UPDATE APPLICATION SET StrtupFrm = NULL" << true;
    QTest::newRow("consolidated") << "UPDATE APPLICATION SET StrtupFrm = 'frmConsolidated'" << true;
    QTest::newRow("currency") << "UPDATE APPLICATION SET StrtupFrm = 'frmCrrncy'" << true;
    // The stored name must match exactly: a change of case or a trailing blank ends the start
    // without a window, while blank and NULL still get one.
    QTest::newRow("lower case") << "UPDATE APPLICATION SET StrtupFrm = 'frmcrrncy'" << false;
    QTest::newRow("trailing blank") << "UPDATE APPLICATION SET StrtupFrm = 'frmCrrncy '" << false;
    // A stored user name makes the start ask for a login. Here the login is cancelled, which ends
    // the start without a window.
    QTest::newRow("login set") << "UPDATE APPLICATION SET USR = 'me'" << false;
}

void TestStartup::startupScreen() {
    QFETCH(QString, update);
    QFETCH(bool, window);
    TestHome home;
    {
        // The scope closes the database and its dialogs before the program opens the same file.
        ScriptedDialogs dialogs;
        QVERIFY(home.paths().prepare());
        clsCreateMDB(home.paths(), dialogs).OpenOrCreateDatabase()->exec(update);
    }
    ModalCloser login(QStringLiteral("frmLogin")); // cancelled
    Run run(home);
    const std::optional<int> status = run.start.SubMain();
    QCOMPARE(status == std::nullopt, window);
    QCOMPARE(run.start.mainWindow() != nullptr, window);
    // An end without a window is a normal end with status 0, not a failure status.
    if (!window)
        QCOMPARE(*status, 0);
}

void TestStartup::olderFileIsUpgradedOnStart() {
    TestHome home;
    QVERIFY(home.paths().prepare());
    // makeOlderFile writes a data file in an earlier layout. The start upgrades it in place, fills
    // StrtupFrm, and keeps both accounts and the 3 entries.
    makeOlderFile(home.paths().dataFile());
    Run run(home);
    QCOMPARE(run.start.SubMain(), std::nullopt);
    Database& db = *run.context.AppDatabase;
    QCOMPARE(db.scalar(QStringLiteral("SELECT StrtupFrm FROM APPLICATION")).toString(),
             QStringLiteral("frmTamarindledger"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(ACCT_NM || '/' || CRRNCY_CD, ',') FROM ACCOUNT")).toString(),
             QStringLiteral("Pension/USD,Kid's fund/USD"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(), 3);
}

void TestStartup::secondCopyIsRefused() {
    TestHome home;
    Run first(home);
    QCOMPARE(first.start.SubMain(), std::nullopt);
    // The first run's data file bytes, kept to show that the refused second run wrote nothing.
    const QByteArray before = fileBytes(home.paths().dataFile());

    Run second(home);
    QCOMPARE(second.start.SubMain(), std::optional(1));
    QCOMPARE(second.dialogs.shown.size(), 1);
    const Dialogs::Message& m = second.dialogs.shown.first();
    QCOMPARE(m.text, QStringLiteral("Tamarindledger is already running."));
    QCOMPARE(m.caption, QStringLiteral("Tamarindledger"));
    QCOMPARE(m.icon, Dialogs::Icon::Exclamation);
    // The refused copy never opens the database.
    QVERIFY(!second.context.AppDatabase);
    QCOMPARE(fileBytes(home.paths().dataFile()), before);
    QVERIFY(first.start.mainWindow()->isVisible());
    // After the refusal, the first run keeps its window and its one account.
    QCOMPARE(first.context.AppDatabase->scalar(QStringLiteral("SELECT count(*) FROM ACCOUNT")).toInt(), 1);
}

void TestStartup::badDataFileEndsTheProgram() {
    TestHome home;
    QVERIFY(home.paths().prepare());
    const QByteArray notes("These are my notes, not a database.\n");
    writeFile(home.paths().dataFile(), notes);
    Run run(home);
    // A plain text file in the data file's place ends SubMain with status 1 and no window.
    QCOMPARE(run.start.SubMain(), std::optional(1));
    QVERIFY(!run.start.mainWindow());
    QCOMPARE(run.dialogs.shown.size(), 1);
    const Dialogs::Message& m = run.dialogs.shown.first();
    QCOMPARE(m.icon, Dialogs::Icon::Critical);
    // The caption carries the engine's error number, and the text names the file and quotes the
    // engine's message.
    QCOMPARE(m.caption, QStringLiteral("Error: 26"));
    QVERIFY2(m.text.contains(home.paths().dataFile()) && m.text.contains(QStringLiteral("file is not a database")),
             qPrintable(m.text));
    // The text file is left exactly as written and is not replaced with a new database.
    QCOMPARE(fileBytes(home.paths().dataFile()), notes);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
