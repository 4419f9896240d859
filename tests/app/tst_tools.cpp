/*
 * Drives the program's tools through its real windows: the login at start, adding and removing
 * login security from the menu, the backup dialog, compaction from the menu, the tips dialog and
 * the help window. answerLogins answers the program's modal login dialog by polling for it on
 * timers. Messages go through the scripted dialogs, whose answers each test queues before the
 * action that asks. startWithLogin prepares a home whose data file already requires the login
 * Ann/Secret.
 */
#include "ProgramRun.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "app/frmBackup.h"
#include "app/frmHelp.h"
#include "app/frmLogin.h"
#include "app/frmMDI.h"
#include "app/frmTip.h"
#include "app/modStart.h"
#include "db/LoginSecurity.h"
#include "db/clsCreateMDB.h"
#include "platform/AppContext.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using Run = ProgramRun;

// Answers the next modal login dialog: types into it and presses its button,
// once for each entry of `tries`.
void answerLogins(QStringList tries, bool showUser = false) {
    // The function is held by a shared pointer so the lambda can capture that pointer and schedule
    // the stored function again from inside itself.
    auto answer = std::make_shared<std::function<void()>>();
    *answer = [tries, showUser, answer]() mutable {
        // Polls every 5 ms until a frmLogin is the active modal widget, since the timer can fire
        // before the program has opened it.
        auto* login = qobject_cast<frmLogin*>(QApplication::activeModalWidget());
        if (!login) {
            QTimer::singleShot(5, *answer);
            return;
        }
        // Each entry is "user/password" and must contain a slash, because parts[1] is read.
        const QStringList parts = tries.takeFirst().split(QLatin1Char('/'));
        login->findChild<QLineEdit*>(QStringLiteral("txtUsr"))->setText(parts[0]);
        login->findChild<QLineEdit*>(QStringLiteral("txtPwd"))->setText(parts[1]);
        login->findChild<QCheckBox*>(QStringLiteral("chkShowUsr"))->setChecked(showUser);
        // The next answer is scheduled before the click, so it is already queued whatever the
        // click leads to.
        if (!tries.isEmpty())
            QTimer::singleShot(5, *answer);
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("cmdLogin")), Qt::LeftButton);
    };
    // A zero timer fires once an event loop runs, which here is the one the program's modal login
    // runs.
    QTimer::singleShot(0, *answer);
}

void startWithLogin(const TestHome& home) {
    QVERIFY(home.paths().prepare());
    ScriptedDialogs dialogs;
    std::unique_ptr<Database> db = clsCreateMDB(home.paths(), dialogs).OpenOrCreateDatabase();
    // The database is closed when the function returns, before any run opens the file.
    LoginSecurity::Add(*db, QStringLiteral("Ann"), QStringLiteral("Secret"));
}

} // namespace

class TestTools : public QObject {
    Q_OBJECT
private slots:
    void loginAtStartInAnyCase();
    void threeFailuresEndTheProgram();
    void addingAndRemovingTheLogin();
    void backupDialog();
    void compactionFromTheMenu();
    void tips();
    void helpOpensAtTheTopic();
};

void TestTools::loginAtStartInAnyCase() {
    TestHome home;
    startWithLogin(home);
    // The name and password differ in case from Ann/Secret and are still accepted, and the ticked
    // box is stored.
    answerLogins({QStringLiteral("aNN/sECRET")}, true);
    Run run(home);
    QCOMPARE(run.start.SubMain(), std::nullopt);
    QVERIFY(run.context.LoginPassed);
    // With a login stored, the menu entry offers removal.
    QCOMPARE(run.start.mainWindow()->action(QStringLiteral("mnuSecurity"))->text(), QStringLiteral("Remove Login Security"));
    QVERIFY(run.start.mainWindow()->accountScreen());
    // "Show User Name" was ticked: the next opening shows the name.
    frmLogin again(run.context, frmLogin::Use::Login);
    QCOMPARE(again.findChild<QLineEdit*>(QStringLiteral("txtUsr"))->text(), QStringLiteral("Ann"));
    QVERIFY(again.findChild<QCheckBox*>(QStringLiteral("chkShowUsr"))->isChecked());
}

void TestTools::threeFailuresEndTheProgram() {
    TestHome home;
    startWithLogin(home);
    // Three wrong tries end the start with status 1 and no window, and only the last message lacks
    // "Try Again!".
    answerLogins({QStringLiteral("Ann/wrong"), QStringLiteral("Ann/Secre"), QStringLiteral("Bob/Secret")});
    Run run(home);
    QCOMPARE(run.start.SubMain(), std::optional(1));
    QVERIFY(!run.start.mainWindow());
    QCOMPARE(run.dialogs.texts(), (QStringList{"User Name or Passord is incorrect. Try Again!",
                                               "User Name or Passord is incorrect. Try Again!",
                                               "User Name or Passord is incorrect."}));
    QCOMPARE(run.dialogs.shown.last().icon, Dialogs::Icon::Exclamation);
}

void TestTools::addingAndRemovingTheLogin() {
    TestHome home;
    Run run(home);
    QCOMPARE(run.start.SubMain(), std::nullopt);
    frmMDI& mdi = *run.start.mainWindow();
    // Adding: the dialog of the menu entry, with empty boxes first.
    mdi.action(QStringLiteral("mnuSecurity"))->trigger();
    // The menu opens the login dialog in its adding use, as a child of the main window.
    auto* add = mdi.findChild<frmLogin*>();
    QVERIFY(add && add->isVisible());
    QCOMPARE(add->findChild<QPushButton*>(QStringLiteral("cmdLogin"))->text(), QStringLiteral("Add &Login"));
    QTest::mouseClick(add->findChild<QPushButton*>(QStringLiteral("cmdLogin")), Qt::LeftButton);
    // Empty boxes are refused and nothing is stored.
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("User Name or Password cannot be empty"));
    QVERIFY(run.db().scalar(QStringLiteral("SELECT USR FROM APPLICATION")).isNull());
    // The refused dialog closes itself, and QTRY_VERIFY keeps the event loop running until it has.
    QTRY_VERIFY(!mdi.findChild<frmLogin*>());

    mdi.action(QStringLiteral("mnuSecurity"))->trigger();
    add = mdi.findChild<frmLogin*>();
    add->findChild<QLineEdit*>(QStringLiteral("txtUsr"))->setText(QStringLiteral("Ann"));
    add->findChild<QLineEdit*>(QStringLiteral("txtPwd"))->setText(QStringLiteral("Secret"));
    QTest::mouseClick(add->findChild<QPushButton*>(QStringLiteral("cmdLogin")), Qt::LeftButton);
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The Login information has been added to the database."));
    QCOMPARE(mdi.action(QStringLiteral("mnuSecurity"))->text(), QStringLiteral("Remove Login Security"));
    QVERIFY(run.context.LoginRequired);
    // The password is stored as an argon2id hash string, not as typed.
    QVERIFY(run.db().scalar(QStringLiteral("SELECT PWD FROM APPLICATION")).toString().startsWith(QStringLiteral("$argon2id$")));

    // Removing needs Yes and a verified login.
    run.dialogs.answers = {Dialogs::Answer::No};
    // Answering No to the question leaves the login in place.
    mdi.action(QStringLiteral("mnuSecurity"))->trigger();
    QVERIFY(run.context.LoginRequired);
    run.dialogs.answers = {Dialogs::Answer::Yes};
    // Removal asks for the login again, and the upper-case entry is accepted.
    answerLogins({QStringLiteral("ANN/SECRET")});
    mdi.action(QStringLiteral("mnuSecurity"))->trigger();
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The security has been successfully removed."));
    QCOMPARE(run.dialogs.shown.last().caption, QStringLiteral("Remove Security"));
    QVERIFY(!run.context.LoginRequired);
    QCOMPARE(mdi.action(QStringLiteral("mnuSecurity"))->text(), QStringLiteral("Add Login Security"));
    // Removal clears both columns of the single APPLICATION row.
    QCOMPARE(run.db().scalar(QStringLiteral("SELECT count(*) FROM APPLICATION WHERE USR IS NULL AND PWD IS NULL")).toInt(), 1);
}

void TestTools::backupDialog() {
    TestHome home;
    Run run(home);
    QCOMPARE(run.start.SubMain(), std::nullopt);
    frmBackup dialog(run.context);
    auto* target = dialog.findChild<QLineEdit*>(QStringLiteral("txtBackup"));
    // The target box starts on the home folder.
    QCOMPARE(target->text(), home.path());
    target->setText(home.paths().dataFile());
    dialog.save();
    QVERIFY(run.dialogs.texts().last().startsWith(QStringLiteral("The destination file cannot be the same")));
    // The data file's path without its extension is refused as the same file too, so the extension
    // is added before the comparison.
    target->setText(home.paths().databaseDir() + QStringLiteral("/Tamarindledger-1"));
    dialog.save();
    QVERIFY(run.dialogs.texts().last().startsWith(QStringLiteral("The destination file cannot be the same")));

    writeFile(home.path() + QStringLiteral("/copy.mdb"), "older");
    // A bare name is placed in the home folder with .mdb added. The existing copy.mdb there brings
    // up the question about overwriting.
    target->setText(QStringLiteral("copy"));
    // No keeps the older bytes and leaves the dialog open.
    run.dialogs.answers = {Dialogs::Answer::No};
    dialog.save();
    QCOMPARE(fileBytes(home.path() + QStringLiteral("/copy.mdb")), QByteArray("older"));
    QVERIFY(dialog.result() != QDialog::Accepted);
    run.dialogs.answers = {Dialogs::Answer::Yes};
    dialog.save();
    // Yes overwrites the file, reports the path and accepts the dialog.
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The file has been successfully copied to: \r\n%1\r\nClosing the Application.")
                                             .arg(home.path() + QStringLiteral("/copy.mdb")));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The copy opens as a data file holding the 31 sample entries.
    QCOMPARE(clsCreateMDB::OpenDataFile(home.path() + QStringLiteral("/copy.mdb"))
                 ->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(), 31);

    // A folder that does not exist gets the message about the file name.
    target->setText(home.path() + QStringLiteral("/no folder/x"));
    dialog.save();
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The file name is not correct. Enter the correct file name."));
}

void TestTools::compactionFromTheMenu() {
    TestHome home;
    Run run(home);
    QCOMPARE(run.start.SubMain(), std::nullopt);
    frmMDI& mdi = *run.start.mainWindow();
    // No leaves the database open and the window up.
    run.dialogs.answers = {Dialogs::Answer::No};
    mdi.action(QStringLiteral("mnuCompactDB"))->trigger();
    QVERIFY(run.context.AppDatabase && mdi.isVisible());
    run.dialogs.answers = {Dialogs::Answer::Yes};
    mdi.action(QStringLiteral("mnuCompactDB"))->trigger();
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("Database has been compacted."));
    // After compaction the database is closed and the main window hidden. The old file stays
    // beside it as _old, and the _compact file has the same bytes as the new data file.
    QVERIFY(!run.context.AppDatabase);
    QVERIFY(!mdi.isVisible());
    QVERIFY(QFile::exists(home.paths().dataFile() + QStringLiteral("_old")));
    QCOMPARE(fileBytes(home.paths().dataFile() + QStringLiteral("_compact")), fileBytes(home.paths().dataFile()));
}

void TestTools::tips() {
    TestHome home;
    Run run(home);
    QCOMPARE(run.start.SubMain(), std::nullopt);
    writeFile(home.paths().tipsFile(), "First tip\nSecond tip\nThird tip\n");
    frmTip tip(run.context, true);
    QCOMPARE(tip.windowTitle(), QStringLiteral("Tip of the Day: Tamarindledger"));
    // Ten clicks of Next each show one of the file's three lines.
    for (int i = 0; i < 10; ++i) {
        QVERIFY((QStringList{"First tip", "Second tip", "Third tip"}).contains(tip.tipText()));
        QTest::mouseClick(tip.findChild<QPushButton*>(QStringLiteral("cmdNextTip")), Qt::LeftButton);
    }
    // Closing untouched leaves the setting; unticking stores it.
    run.db().exec(QStringLiteral("UPDATE APPLICATION SET ShowAtStartup = -1"));
    // With the box untouched, the stored -1 stays -1.
    tip.accept();
    QCOMPARE(run.db().scalar(QStringLiteral("SELECT ShowAtStartup FROM APPLICATION")).toInt(), -1);
    frmTip again(run.context, true);
    // One click unticks the box, and accept stores 0.
    QTest::mouseClick(again.findChild<QCheckBox*>(QStringLiteral("chkLoadTipsAtStartup")), Qt::LeftButton);
    again.accept();
    QCOMPARE(run.db().scalar(QStringLiteral("SELECT ShowAtStartup FROM APPLICATION")).toInt(), 0);

    QFile::remove(home.paths().tipsFile());
    // Without a tips file the dialog shows its own text, and the false argument leaves the box
    // unticked.
    frmTip missing(run.context, false);
    QVERIFY(missing.tipText().startsWith(QStringLiteral("That the TIPS.TXT file was not found? ")));
    QVERIFY(!missing.findChild<QCheckBox*>(QStringLiteral("chkLoadTipsAtStartup"))->isChecked());

    run.db().exec(QStringLiteral("DELETE FROM APPLICATION"));
    // With the APPLICATION row deleted there is no setting to read, and ShowStartupTip reports
    // this as a message.
    ShowStartupTip(run.context, 2, nullptr);
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("Strange Error: Message 111"));
}

void TestTools::helpOpensAtTheTopic() {
    TestHome home;
    Run run(home);
    QCOMPARE(run.start.SubMain(), std::nullopt);
    frmMDI& mdi = *run.start.mainWindow();
    mdi.action(QStringLiteral("mnuHelp"))->trigger();
    auto* help = mdi.findChild<frmHelp*>();
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->source().toString(), QStringLiteral("qrc:/help/getting_started.htm#accountscreen"));
    QVERIFY(help->toPlainText().contains(QStringLiteral("The account screen: entries")));
    mdi.action(QStringLiteral("mnuStart"))->trigger();
    QCOMPARE(help->source().fragment(), QStringLiteral("start"));
    QVERIFY(help->toPlainText().contains(QStringLiteral("How to start")));
}

QTEST_MAIN(TestTools)
#include "tst_tools.moc"
