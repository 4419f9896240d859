/*
 * Exercises the tools reached from the main window: the backup dialog, compaction, the data file
 * check, the tip of the day and the help window. Each test starts its own program on a fresh
 * TestHome through ProgramRun. ProgramRun's ScriptedDialogs records every message shown and
 * answers questions from a queue the test fills just before the action that asks. Assertions
 * mostly read the last recorded text, so the order of actions and of queued answers matters.
 */
#include "ProgramRun.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/program/AppContext.h"
#include "core/program/Tips.h"
#include "core/storage/DataFile.h"
#include "gui/help/HelpWindow.h"
#include "gui/help/TipDialog.h"
#include "gui/maintenance/BackupDialog.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/Startup.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using Run = ProgramRun;

} // namespace

class TestTools : public QObject {
    Q_OBJECT
private slots:
    void backupDialog();
    void compactionFromTheMenu();
    void checkFromTheMenu();
    void tips();
    void helpOpensAtTheTopic();
};

void TestTools::backupDialog() {
    TestHome home;
    Run run(home);
    QCOMPARE(run.start.run(), std::nullopt);
    BackupDialog dialog(run.context);
    auto* target = dialog.findChild<QLineEdit*>(QStringLiteral("backupEdit"));
    // The destination box starts out holding the home folder.
    QCOMPARE(target->text(), home.path());
    // The live data file itself is refused before any copy is tried.
    target->setText(home.paths().dataFile());
    dialog.save();
    QVERIFY(run.dialogs.texts().last().startsWith(QStringLiteral("The destination file cannot be the same")));
    // A path inside the database folder is refused with the same message.
    target->setText(home.paths().databaseDir() + QStringLiteral("/Tamarindledger-1"));
    dialog.save();
    QVERIFY(run.dialogs.texts().last().startsWith(QStringLiteral("The destination file cannot be the same")));

    // The name "copy" has no extension, and the checks below find the result at copy.mdb. A file
    // already there triggers an overwrite question.
    writeFile(home.path() + QStringLiteral("/copy.mdb"), "older");
    target->setText(QStringLiteral("copy"));
    // Declining the overwrite leaves the old bytes and keeps the dialog open, so the dialog is not
    // accepted.
    run.dialogs.answers = {Dialogs::Answer::No};
    dialog.save();
    QCOMPARE(fileBytes(home.path() + QStringLiteral("/copy.mdb")), QByteArray("older"));
    QVERIFY(dialog.result() != QDialog::Accepted);
    // Accepting the overwrite copies the file and accepts the dialog. The copy must open as a data
    // file holding the sample's 31 rate rows.
    run.dialogs.answers = {Dialogs::Answer::Yes};
    dialog.save();
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The file has been successfully copied to: \r\n%1\r\nClosing the Application.")
                                             .arg(home.path() + QStringLiteral("/copy.mdb")));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(DataFile::open(home.path() + QStringLiteral("/copy.mdb"))
                 ->scalar(QStringLiteral("SELECT count(*) FROM RATE")).toInt(), 31);

    // A missing folder is reported by naming the parent folder, here home/no folder, not the full
    // target.
    target->setText(home.path() + QStringLiteral("/no folder/x"));
    dialog.save();
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The backup was not made. The folder %1/no folder does not exist.\n"
                                                        "Choose another folder or file name, or make room on the disk.")
                                             .arg(home.path()));
}

void TestTools::compactionFromTheMenu() {
    TestHome home;
    Run run(home);
    QCOMPARE(run.start.run(), std::nullopt);
    MainWindow& mdi = *run.start.mainWindow();
    // The first run of the action answers No: the database stays open and the window stays shown.
    run.dialogs.answers = {Dialogs::Answer::No};
    mdi.action(QStringLiteral("compactAction"))->trigger();
    QVERIFY(run.context.database && mdi.isVisible());
    // Answering Yes compacts, closes the database and hides the main window. It leaves the
    // previous file under the "_old" suffix and no "_compact" file behind.
    run.dialogs.answers = {Dialogs::Answer::Yes};
    mdi.action(QStringLiteral("compactAction"))->trigger();
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("Database has been compacted."));
    QVERIFY(!run.context.database);
    QVERIFY(!mdi.isVisible());
    QVERIFY(QFile::exists(home.paths().dataFile() + QStringLiteral("_old")));
    QVERIFY(!QFile::exists(home.paths().dataFile() + QStringLiteral("_compact")));
}

void TestTools::checkFromTheMenu() {
    TestHome home;
    Run run(home);
    QCOMPARE(run.start.run(), std::nullopt);
    run.start.mainWindow()->action(QStringLiteral("checkDataFileAction"))->trigger();
    QVERIFY(run.dialogs.texts().last().startsWith(QStringLiteral("The data file is sound")));
    // Writing an odd rate on one date makes the next check warn with the exclamation icon and
    // count one rate entry of the sample account.
    run.db().exec(QStringLiteral("UPDATE RATE SET RT = '99.99' WHERE DT = '2025-09-30'"));
    run.start.mainWindow()->action(QStringLiteral("checkDataFileAction"))->trigger();
    QCOMPARE(run.dialogs.shown.last().icon, Dialogs::Icon::Exclamation);
    QVERIFY(run.dialogs.texts().last().contains(QStringLiteral("Rates: 1 entries of \"A Sample\"")));
    // The check only reports; the altered value is still stored afterwards.
    QCOMPARE(run.scalar(QStringLiteral("SELECT RT FROM RATE WHERE DT = '2025-09-30'")).toString(), QStringLiteral("99.99"));
}

void TestTools::tips() {
    TestHome home;
    Run run(home);
    QCOMPARE(run.start.run(), std::nullopt);
    TipDialog tip(run.context, true);
    QCOMPARE(tip.windowTitle(), QStringLiteral("Tip of the Day: Tamarindledger"));
    const QStringList shipped = Tips::all();
    QVERIFY(shipped.size() > 5);
    // Ten clicks through the tips; every text shown must be one of the shipped tips, and more than
    // five are shipped.
    for (int i = 0; i < 10; ++i) {
        QVERIFY(shipped.contains(tip.tipText()));
        QTest::mouseClick(tip.findChild<QPushButton*>(QStringLiteral("nextTipButton")), Qt::LeftButton);
    }
    // Closing untouched leaves the setting; unticking stores it.
    run.db().exec(QStringLiteral("UPDATE APPLICATION SET ShowAtStartup = -1"));
    // ShowAtStartup is set to -1 first; accepting without touching the box must leave it at -1.
    tip.accept();
    QCOMPARE(run.db().scalar(QStringLiteral("SELECT ShowAtStartup FROM APPLICATION")).toInt(), -1);
    TipDialog again(run.context, true);
    // One click in a fresh dialog unticks the box, and accepting stores 0.
    QTest::mouseClick(again.findChild<QCheckBox*>(QStringLiteral("showAtStartupCheck")), Qt::LeftButton);
    again.accept();
    QCOMPARE(run.db().scalar(QStringLiteral("SELECT ShowAtStartup FROM APPLICATION")).toInt(), 0);

    // With false as the second argument, the box starts unticked.
    TipDialog unticked(run.context, false);
    QVERIFY(!unticked.findChild<QCheckBox*>(QStringLiteral("showAtStartupCheck"))->isChecked());

    // With the APPLICATION row gone, showTipOfTheDay cannot read the setting and reports the error
    // message instead.
    run.db().exec(QStringLiteral("DELETE FROM APPLICATION"));
    showTipOfTheDay(run.context, 2, nullptr);
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("Strange Error: Message 111"));
}

void TestTools::helpOpensAtTheTopic() {
    TestHome home;
    Run run(home);
    QCOMPARE(run.start.run(), std::nullopt);
    MainWindow& mdi = *run.start.mainWindow();
    mdi.action(QStringLiteral("helpAction"))->trigger();
    auto* help = mdi.findChild<HelpWindow*>();
    QVERIFY(help && help->isVisible());
    // The help action opens the getting-started page at the account screen anchor.
    QCOMPARE(help->source().toString(), QStringLiteral("qrc:/help/getting_started.htm#accountscreen"));
    QVERIFY(help->toPlainText().contains(QStringLiteral("The account screen: entries")));
    // The second help action reuses the same window and only moves it to the "start" fragment.
    mdi.action(QStringLiteral("howToStartAction"))->trigger();
    QCOMPARE(help->source().fragment(), QStringLiteral("start"));
    QVERIFY(help->toPlainText().contains(QStringLiteral("How to start")));
    // Escape closes it; F1 brings it back, in front and with the keyboard.
    QVERIFY(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help, Qt::Key_Escape);
    QVERIFY(!help->isVisible());
    mdi.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&mdi));
    QTest::keyClick(&mdi, Qt::Key_F1);
    QVERIFY(help->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(help));
}

// QTEST_MAIN supplies the QApplication that the dialogs and windows need.
QTEST_MAIN(TestTools)
#include "tst_tools.moc"
