/*
 * Drives the login from end to end. It covers the login dialog at start; adding, changing and
 * removing login security; encrypting the data file under the password; the recovery key; and a
 * sealed file that has been replaced by a plain one or restored from a snapshot. Each test makes a
 * fresh test home and usually runs the program through ProgramRun. Its dialogs member is given
 * answers beforehand and read back for the texts shown. answerLogins must be called before the
 * step that opens a login dialog, because it waits on timers for that dialog to appear.
 */
#include "ProgramRun.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/program/AppContext.h"
#include "core/program/DatabaseFailure.h"
#include "core/storage/DataFile.h"
#include "core/storage/LoginSecurity.h"
#include "core/storage/Snapshots.h"
#include "gui/maintenance/LoginDialog.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/Startup.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using Run = ProgramRun;

// Answers the next modal login dialog: types into it and presses its button,
// once for each entry of `tries`. The one answerer keeps its tries, so none
// is left polling for a later test's dialog.
void answerLogins(QStringList tries, bool showUser = false, bool encrypt = false) {
    // The answerer lives on the heap so the timers can reach it after this function returns. Its
    // closure holds a strong pointer to itself, which keeps it alive until its last try.
    auto answer = std::make_shared<std::function<void()>>();
    // Each poll holds only a weak pointer, so a poll still pending after the answerer is freed
    // does nothing.
    const auto again = [weak = std::weak_ptr(answer)] {
        QTimer::singleShot(5, [weak] {
            if (const auto self = weak.lock())
                (*self)();
        });
    };
    *answer = [tries, showUser, encrypt, again, answer]() mutable {
        // While the active modal widget is not a login dialog, another poll is scheduled 5 ms
        // later. Polling goes on until a login dialog appears.
        auto* login = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
        if (!login) {
            again();
            return;
        }
        // Each try is "user/password" or "user/password/confirm". Example: "/" gives an empty user
        // and an empty password, and "x/Third/Thrid" types Third in the password box and Thrid in
        // the confirm box.
        const QStringList parts = tries.takeFirst().split(QLatin1Char('/'));
        login->findChild<QLineEdit*>(QStringLiteral("userEdit"))->setText(parts[0]);
        login->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(parts[1]);
        // A new password is typed twice; a third part types another the second time.
        login->findChild<QLineEdit*>(QStringLiteral("confirmEdit"))->setText(parts.value(2, parts[1]));
        // Both check boxes are set on every try, so a later try does not keep a tick left by an
        // earlier one.
        login->findChild<QCheckBox*>(QStringLiteral("showUserCheck"))->setChecked(showUser);
        login->findChild<QCheckBox*>(QStringLiteral("encryptCheck"))->setChecked(encrypt);
        // Moving the self-pointer into a timer that does nothing breaks the self-reference. Once
        // that timer has run, the answerer is freed.
        if (tries.isEmpty()) // the last: the answerer ends after this click
            QTimer::singleShot(0, [last = std::move(answer)] {});
        else
            again();
        // The next poll was scheduled before this click, so it is already pending even if the
        // click leads to more modal dialogs before it returns.
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
    };
    again();
}

void startWithLogin(const TestHome& home) {
    // The data file is prepared and opened or created, then given one login. The database handle
    // is released when db leaves scope at the end, before the test starts the program.
    QVERIFY(home.paths().prepare());
    ScriptedDialogs dialogs;
    std::unique_ptr<Database> db = DataFile(home.paths(), dialogs).openOrCreate();
    LoginSecurity::add(*db, QStringLiteral("Ann"), QStringLiteral("Secret"));
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void loginAtStartInAnyCase();
    void threeFailuresEndTheProgram();
    void cancelledLoginShowsNothing();
    void addingAndRemovingTheLogin();
    void encryptedLoginOpensTheFileAndRemovingItDecrypts();
    void passwordBoxesAfterARefusal();
    void plainFileWhereAnEncryptedOneWas();
    void restoreKeepsTheLogin();
    void newRecoveryKeyFromTheMenu();
};

void TestLogin::loginAtStartInAnyCase() {
    TestHome home;
    startWithLogin(home);
    // The user name and password are typed with their case changed from the stored ones, and the
    // login still passes. Show User Name is ticked.
    answerLogins({QStringLiteral("aNN/sECRET")}, true);
    Run run(home);
    QCOMPARE(run.start.run(), std::nullopt);
    QVERIFY(run.context.loginPassed);
    // With a login in place, the security action offers removal.
    QCOMPARE(run.start.mainWindow()->action(QStringLiteral("securityAction"))->text(), QStringLiteral("Remove &Login Security"));
    QVERIFY(run.start.mainWindow()->accountScreen());
    // "Show User Name" was ticked: the next opening shows the name.
    LoginDialog again(run.context, LoginDialog::Use::Login);
    // A second login dialog built afterwards reads the ticked choice back: the name is filled in
    // and the box is ticked.
    QCOMPARE(again.findChild<QLineEdit*>(QStringLiteral("userEdit"))->text(), QStringLiteral("Ann"));
    QVERIFY(again.findChild<QCheckBox*>(QStringLiteral("showUserCheck"))->isChecked());
}

void TestLogin::threeFailuresEndTheProgram() {
    TestHome home;
    startWithLogin(home);
    // Three wrong tries: a wrong password, the password one letter short, and an unknown user.
    answerLogins({QStringLiteral("Ann/wrong"), QStringLiteral("Ann/Secre"), QStringLiteral("Bob/Secret")});
    Run run(home);
    // The third failure ends the start with status 1 and no main window. Only the last message
    // drops "Try Again!".
    QCOMPARE(run.start.run(), std::optional(1));
    QVERIFY(!run.start.mainWindow());
    QCOMPARE(run.dialogs.texts(), (QStringList{"User Name or Password is incorrect. Try Again!",
                                               "User Name or Password is incorrect. Try Again!",
                                               "User Name or Password is incorrect."}));
    QCOMPARE(run.dialogs.shown.last().icon, Dialogs::Icon::Exclamation);
}

void TestLogin::cancelledLoginShowsNothing() {
    TestHome home;
    startWithLogin(home);
    {
        // A reminder row whose task is not done is added directly. It has a scope of its own so
        // the handle is released before the program opens the file.
        std::unique_ptr<Database> db = DataFile::open(home.paths().dataFile());
        db->exec(QStringLiteral("INSERT INTO ACCOUNT_DETAIL (ACCT_KY, ACCT_DTL_NM, RMND_DT, TSK_CMPLTE) "
                                "VALUES (1, 'Renew', '2026-03-20', 0)"));
    }
    // Each closer reports through closed() how many dialogs of its class it closed. That shows
    // whether the start went past the cancelled login.
    ModalCloser login(QStringLiteral("LoginDialog"));
    ModalCloser reminders(QStringLiteral("ReminderDialog"));
    Run run(home);
    // Cancelling gives status 0 and no main window. No tips or reminders appeared, and the
    // reminder row is still not done.
    QCOMPARE(run.start.run(), std::optional(0));
    QVERIFY(!run.start.mainWindow());
    QCOMPARE(login.closed(), 1);
    QCOMPARE(run.tips.closed(), 0);
    QCOMPARE(reminders.closed(), 0);
    QCOMPARE(run.scalar(QStringLiteral("SELECT TSK_CMPLTE FROM ACCOUNT_DETAIL")).toInt(), 0);
}

void TestLogin::addingAndRemovingTheLogin() {
    TestHome home;
    Run run(home);
    QCOMPARE(run.start.run(), std::nullopt);
    MainWindow& mdi = *run.start.mainWindow();
    // Adding: a modal dialog that keeps what was typed until both boxes are filled.
    answerLogins({QStringLiteral("/"), QStringLiteral("Ann/Secret")}, true);
    // The first try leaves both boxes empty and is refused with a message. The dialog stays open
    // and takes the second try. The stored show-user flag then reads -1 because the box was ticked
    // while adding.
    mdi.action(QStringLiteral("securityAction"))->trigger();
    // "Show User Name" ticked when adding is kept for the next login.
    QCOMPARE(run.db().scalar(QStringLiteral("SELECT ShowUSR FROM APPLICATION")).toInt(), -1);
    QCOMPARE(run.dialogs.texts().first(), QStringLiteral("User Name or Password cannot be empty"));
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The Login information has been added to the database."));
    QCOMPARE(mdi.action(QStringLiteral("securityAction"))->text(), QStringLiteral("Remove &Login Security"));
    QVERIFY(run.context.loginRequired);
    // The password column holds an Argon2id encoded hash, not the typed text.
    QVERIFY(run.db().scalar(QStringLiteral("SELECT PWD FROM APPLICATION")).toString().startsWith(QStringLiteral("$argon2id$")));

    // Removing needs Yes and a verified login.
    run.dialogs.answers = {Dialogs::Answer::No};
    // With No as the answer, triggering removal leaves the login required.
    mdi.action(QStringLiteral("securityAction"))->trigger();
    QVERIFY(run.context.loginRequired);
    run.dialogs.answers = {Dialogs::Answer::Yes};
    // Yes, then the login typed in capitals, which still verifies.
    answerLogins({QStringLiteral("ANN/SECRET")});
    mdi.action(QStringLiteral("securityAction"))->trigger();
    QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The security has been successfully removed."));
    QCOMPARE(run.dialogs.shown.last().caption, QStringLiteral("Remove Security"));
    QVERIFY(!run.context.loginRequired);
    QCOMPARE(mdi.action(QStringLiteral("securityAction"))->text(), QStringLiteral("Add &Login Security"));
    // After removal exactly one APPLICATION row has both the user and the password set to NULL.
    QCOMPARE(run.db().scalar(QStringLiteral("SELECT count(*) FROM APPLICATION WHERE USR IS NULL AND PWD IS NULL")).toInt(), 1);
}

void TestLogin::encryptedLoginOpensTheFileAndRemovingItDecrypts() {
    TestHome home;
    // Every block below reopens the same data file. Each block's Run ends at its closing brace, so
    // the next block starts from what the last one wrote.
    const QString data = home.paths().dataFile();
    QString recoveryKey;
    {
        Run run(home);
        QCOMPARE(run.start.run(), std::nullopt);
        // Ticking encrypt seals the file at once, and a name from the sample data can no longer be
        // found in its bytes.
        answerLogins({QStringLiteral("Ann/Secret")}, true, true);
        run.start.mainWindow()->action(QStringLiteral("securityAction"))->trigger();
        QVERIFY(DataFile::isSealed(data));
        QVERIFY(!fileBytes(data).contains("A Sample"));
        const QString told = run.dialogs.texts().last();
        QVERIFY2(told.contains(QStringLiteral("shown only this once")), qPrintable(told));
        // The recovery key is the second paragraph of the final message, the text between its
        // first and second blank lines. It is 39 characters long, the same length as the
        // key-shaped input below: eight groups of four plus seven dashes.
        recoveryKey = told.section(QStringLiteral("\n\n"), 1, 1);
        QCOMPARE(recoveryKey.size(), 39);
    }
    {
        // The login opens the file; its name shows before, from the file's header.
        answerLogins({QStringLiteral("ann/secret")}, true);
        Run run(home);
        QCOMPARE(run.start.run(), std::nullopt);
        QVERIFY(run.context.database->seal());
        QVERIFY(run.start.mainWindow()->accountScreen());
    }
    {
        // The recovery key opens it too, and a new password is chosen at once.
        QTimer::singleShot(50, [] {
            auto* login = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
            QVERIFY(login);
            QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("recoveryButton")), Qt::LeftButton);
        });
        // At 50 ms the recovery button is pressed, and the first input, a key that does not open
        // the file, is refused.
        Run run(home);
        // Two inputs are used in order: a key in the right shape that is not the file's key, then
        // the real key in lower case, which shows case is ignored.
        run.dialogs.inputs = {QStringLiteral("0000-0000-0000-0000-0000-0000-0000-0000"), recoveryKey.toLower()};
        // At 200 ms the recovery button is pressed again, now with the real key, and answerLogins
        // is set up for the dialog that chooses the new password.
        QTimer::singleShot(200, [] {
            auto* login = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
            QVERIFY(login);
            QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("recoveryButton")), Qt::LeftButton);
            answerLogins({QStringLiteral("Ann/Changed")});
        });
        QCOMPARE(run.start.run(), std::nullopt);
        // Both the refusal and the password change were reported.
        QVERIFY(run.dialogs.texts().contains(QStringLiteral("The recovery key is wrong.")));
        QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The login's password has been changed."));
        QVERIFY(run.context.database->seal());
    }
    {
        // On a full disk the file opens all the same; a tick that cannot be kept is told.
        const QByteArray before = fileBytes(data);
        // FileSizeLimit gets half the file's size. The start must still succeed with the file's
        // bytes unchanged, and the first message says the ticked choice was not saved.
        const FileSizeLimit full(before.size() / 2);
        answerLogins({QStringLiteral("Ann/Changed")}, true);
        Run run(home);
        const std::optional<int> status = run.start.run();
        // On failure the message joins every dialog text that was shown.
        QVERIFY2(!status, qPrintable(run.dialogs.texts().join(QStringLiteral(" | "))));
        QVERIFY(run.start.mainWindow()->accountScreen());
        QVERIFY(run.dialogs.texts().value(0).startsWith(QStringLiteral("The \"Show User Name\" choice was not saved")));
        QCOMPARE(fileBytes(data), before);
    }
    {
        // A cancelled login ends quietly, the file untouched.
        const QByteArray before = fileBytes(data);
        // The cancel button of the login dialog is pressed at 50 ms.
        QTimer::singleShot(50, [] {
            auto* login = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
            QVERIFY(login);
            QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        });
        Run run(home);
        // Status 0 and identical bytes show that a cancelled start wrote nothing.
        QCOMPARE(run.start.run(), std::optional(0));
        QCOMPARE(fileBytes(data), before);
    }
    {
        answerLogins({QStringLiteral("Ann/Changed")});
        Run run(home);
        QCOMPARE(run.start.run(), std::nullopt);
        MainWindow& mdi = *run.start.mainWindow();
        // A new password, once the current one is given: the file stays encrypted under it.
        QVERIFY(mdi.action(QStringLiteral("changePasswordAction"))->isEnabled());
        // The change password action asks for the current login first, then the new one.
        answerLogins({QStringLiteral("Ann/Changed"), QStringLiteral("Ann/Third")});
        mdi.action(QStringLiteral("changePasswordAction"))->trigger();
        QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The login's password has been changed."));
        QVERIFY(DataFile::isSealed(data));
        // The old password no longer opens the file and the new one does, in lower case, so the
        // file was sealed again under the new password.
        QVERIFY_THROWS_EXCEPTION(DbError, DataFile::openSealed(data, QStringLiteral("changed"), DataFile::Secret::Password));
        QVERIFY(DataFile::openSealed(data, QStringLiteral("third"), DataFile::Secret::Password));
        // Removing asks twice: the second time, that the file will be readable by anyone.
        run.dialogs.answers = {Dialogs::Answer::Yes, Dialogs::Answer::No};
        // Yes to removing and No to the warning that the file becomes readable leave both the
        // login and the seal in place.
        answerLogins({QStringLiteral("Ann/Third")});
        mdi.action(QStringLiteral("securityAction"))->trigger();
        QVERIFY(run.dialogs.texts().last().contains(QStringLiteral("anyone who gets the file")));
        QVERIFY(run.context.loginRequired);
        QVERIFY(DataFile::isSealed(data));
        // Yes to both decrypts the file, drops the login, disables password change and keeps the
        // data: the one account is still there.
        run.dialogs.answers = {Dialogs::Answer::Yes, Dialogs::Answer::Yes};
        answerLogins({QStringLiteral("Ann/Third")});
        mdi.action(QStringLiteral("securityAction"))->trigger();
        QCOMPARE(run.dialogs.texts().last(), QStringLiteral("The security has been successfully removed."));
        QVERIFY(!DataFile::isSealed(data));
        QVERIFY(!run.context.loginRequired);
        QVERIFY(!mdi.action(QStringLiteral("changePasswordAction"))->isEnabled());
        QVERIFY(mdi.accountScreen());
        QCOMPARE(run.db().scalar(QStringLiteral("SELECT count(*) FROM ACCOUNT")).toInt(), 1);
    }
}

void TestLogin::passwordBoxesAfterARefusal() {
    TestHome home;
    startWithLogin(home);
    ScriptedDialogs dialogs;
    // An AppContext built by hand without ProgramRun, so the login dialogs can be created, shown
    // and typed into directly while the messages go to dialogs.
    AppContext context(home.paths(), dialogs, testToday);
    context.database = DataFile::open(home.paths().dataFile());
    // Fills all three boxes and presses the login button.
    const auto typeAndPress = [](LoginDialog& dialog, const QString& user, const QString& password, const QString& confirm) {
        dialog.findChild<QLineEdit*>(QStringLiteral("userEdit"))->setText(user);
        dialog.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(password);
        dialog.findChild<QLineEdit*>(QStringLiteral("confirmEdit"))->setText(confirm);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
    };
    {
        // A wrong password is cleared, and its box keeps the focus for the next try.
        LoginDialog login(context, LoginDialog::Use::Login);
        login.show();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        // In login mode a wrong password clears the password box and gives it the focus back. The
        // confirm box is not shown.
        typeAndPress(login, QStringLiteral("Ann"), QStringLiteral("wrong"), QString());
        QCOMPARE(dialogs.texts().last(), QStringLiteral("User Name or Password is incorrect. Try Again!"));
        QVERIFY(login.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->text().isEmpty());
        // The focus may settle later, so QTRY_COMPARE waits for it.
        QTRY_COMPARE(QApplication::focusWidget(), login.findChild<QLineEdit*>(QStringLiteral("passwordEdit")));
        QVERIFY(!login.findChild<QLineEdit*>(QStringLiteral("confirmEdit"))->isVisible());
    }
    // In change mode the confirm box is shown and the user box starts filled with the current
    // name.
    LoginDialog change(context, LoginDialog::Use::Change);
    change.show();
    QVERIFY(QTest::qWaitForWindowActive(&change));
    QLineEdit* password = change.findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
    QLineEdit* confirm = change.findChild<QLineEdit*>(QStringLiteral("confirmEdit"));
    QVERIFY(confirm->isVisible());
    // The login's name stays unless another is typed.
    QCOMPARE(change.findChild<QLineEdit*>(QStringLiteral("userEdit"))->text(), QStringLiteral("Ann"));
    // Typed twice: a mismatch stores nothing and asks for both again.
    typeAndPress(change, QStringLiteral("Ann"), QStringLiteral("Third"), QStringLiteral("Thrid"));
    // Third against Thrid is refused: both boxes are cleared, the password box gets the focus, and
    // the old password still verifies.
    QVERIFY(dialogs.texts().last().startsWith(QStringLiteral("The two passwords are not the same")));
    QVERIFY(password->text().isEmpty() && confirm->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), password);
    QVERIFY(LoginSecurity::verify(*context.database, QStringLiteral("Ann"), QStringLiteral("Secret")));
    // An empty box takes the focus.
    typeAndPress(change, QString(), QStringLiteral("x"), QStringLiteral("x"));
    // An empty user name gives the focus to the user box. A user with empty passwords gives it to
    // the password box.
    QCOMPARE(QApplication::focusWidget(), change.findChild<QLineEdit*>(QStringLiteral("userEdit")));
    typeAndPress(change, QStringLiteral("Ann"), QString(), QString());
    QCOMPARE(QApplication::focusWidget(), password);
    // The box holds the longest password the rule allows, and no more.
    const QString longest(LoginSecurity::MaxPasswordLength, QChar(0x20ac));
    typeAndPress(change, QStringLiteral("Ann"), longest + QLatin1Char('x'), longest + QLatin1Char('x'));
    QCOMPARE(dialogs.texts().last(), QStringLiteral("The login's password has been changed."));
    QVERIFY(LoginSecurity::verify(*context.database, QStringLiteral("Ann"), longest));
}

void TestLogin::plainFileWhereAnEncryptedOneWas() {
    TestHome home;
    const QString data = home.paths().dataFile();
    QByteArray plain;
    {
        Run run(home);
        QCOMPARE(run.start.run(), std::nullopt);
        // The plain bytes are kept before sealing so they can be written back over the encrypted
        // file below.
        plain = fileBytes(data);
        answerLogins({QStringLiteral("Ann/Secret")}, false, true);
        run.mdi().action(QStringLiteral("securityAction"))->trigger();
        QVERIFY(DataFile::isSealed(data));
    }
    writeFile(data, plain);
    // The snapshot folder's file list, taken before the starts below, to show that the first two
    // starts add nothing.
    const QStringList before = QDir(Snapshots::folderOf(data)).entryList(QDir::Files);
    {
        // Told, and ended as asked, with nothing written.
        Run run(home);
        // Cancel at a three-button question ends the start with status 0.
        run.dialogs.answers = {Dialogs::Answer::Cancel};
        QCOMPARE(run.start.run(), std::optional(0));
        QVERIFY(run.dialogs.texts().value(0).contains(QStringLiteral("was encrypted, but the file there now is not")));
        QCOMPARE(run.dialogs.shown.value(0).buttons, Dialogs::Buttons::YesNoCancel);
    }
    QCOMPARE(fileBytes(data), plain);
    {
        // Only read: shown, never saved, and no plain snapshot beside the encrypted ones.
        Run run(home);
        // No opens the plain file only to read. The title says so, a write raises a DbError whose
        // words say so, and closing shows no further message.
        run.dialogs.answers = {Dialogs::Answer::No};
        QCOMPARE(run.start.run(), std::nullopt);
        QVERIFY(run.mdi().accountScreen());
        QVERIFY(run.mdi().windowTitle().contains(QStringLiteral("open only to read")));
        try {
            run.db().exec(QStringLiteral("DELETE FROM RATE"));
            QFAIL("changed");
        } catch (const DbError& error) {
            QVERIFY(inWords(error, data, run.db().isReadOnly()).reason.contains(QStringLiteral("is open only to read")));
        }
        // Ending records nothing, so it tells of nothing not recorded.
        const qsizetype told = run.dialogs.texts().size();
        // Closing adds no message, since nothing was left to record.
        run.mdi().close();
        QCOMPARE(run.dialogs.texts().size(), told);
    }
    QCOMPARE(fileBytes(data), plain);
    // Neither start changed the file or added a snapshot.
    QCOMPARE(QDir(Snapshots::folderOf(data)).entryList(QDir::Files), before);
    {
        // Encrypted under a login given now: this copy is from before there was one.
        Run run(home);
        // Yes seals the plain file under the login typed now.
        run.dialogs.answers = {Dialogs::Answer::Yes};
        answerLogins({QStringLiteral("Ann/Secret")});
        QCOMPARE(run.start.run(), std::nullopt);
        // Each snapshot listed before still opens with the seal now in use.
        QVERIFY(run.db().seal());
        QVERIFY(run.mdi().accountScreen());
        // The snapshots sealed under the earlier key, which this password opens, follow the new one: none is lost.
        for (const QString& name : before)
            QVERIFY(Database::openCopy(QDir(Snapshots::folderOf(data)).filePath(name), run.db().seal()));
    }
    QVERIFY(DataFile::isSealed(data));
    QVERIFY(DataFile::openSealed(data, QStringLiteral("secret"), DataFile::Secret::Password));
}

void TestLogin::restoreKeepsTheLogin() {
    TestHome home;
    const QString data = home.paths().dataFile();
    {
        // The day's first snapshot is taken at this start, before there is a login.
        Run run(home);
        QCOMPARE(run.start.run(), std::nullopt);
        answerLogins({QStringLiteral("Ann/Secret")}, true, true);
        run.mdi().action(QStringLiteral("securityAction"))->trigger();
        QVERIFY(DataFile::isSealed(data));
        // The choice dialog's last entry is taken as the oldest snapshot, the one this start made
        // before the login was added.
        QTimer::singleShot(50, [] {
            auto* choice = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(choice);
            choice->setTextValue(choice->comboBoxItems().last()); // the oldest: the day's first
            choice->accept();
        });
        // Yes confirms the restore. The message before the last one says the login stays.
        run.dialogs.answers = {Dialogs::Answer::Yes};
        run.mdi().action(QStringLiteral("restoreSnapshotAction"))->trigger();
        QVERIFY(run.dialogs.texts().last().startsWith(QStringLiteral("The data file has been restored")));
        QVERIFY(run.dialogs.shown.value(run.dialogs.shown.size() - 2).text.contains(QStringLiteral("The login stays")));
    }
    // A lower-case login opens the restored file at the next start, and the file is still sealed.
    answerLogins({QStringLiteral("ann/secret")}, true);
    Run run(home);
    QCOMPARE(run.start.run(), std::nullopt);
    QVERIFY(run.context.loginPassed);
    QVERIFY(run.db().seal());
}

void TestLogin::newRecoveryKeyFromTheMenu() {
    TestHome home;
    const QString data = home.paths().dataFile();
    Run run(home);
    QCOMPARE(run.start.run(), std::nullopt);
    // Before the file is sealed, the new recovery key action is disabled.
    QVERIFY(!run.mdi().action(QStringLiteral("newRecoveryKeyAction"))->isEnabled());
    answerLogins({QStringLiteral("Ann/Secret")}, false, true);
    run.mdi().action(QStringLiteral("securityAction"))->trigger();
    // The first key is the second paragraph of the message shown when sealing.
    const QString first = run.dialogs.texts().last().section(QStringLiteral("\n\n"), 1, 1);
    QVERIFY(run.mdi().action(QStringLiteral("newRecoveryKeyAction"))->isEnabled());
    // Asked, then the login given again: a new key, told once; the old one opens nothing.
    run.dialogs.answers = {Dialogs::Answer::Yes};
    // Yes to the question, then the login given again, produces a new key.
    answerLogins({QStringLiteral("Ann/Secret")});
    run.mdi().action(QStringLiteral("newRecoveryKeyAction"))->trigger();
    const QString told = run.dialogs.texts().last();
    QVERIFY2(told.startsWith(QStringLiteral("The data file has a new recovery key")), qPrintable(told));
    const QString second = told.section(QStringLiteral("\n\n"), 1, 1);
    QCOMPARE(second.size(), 39);
    // The old key is refused, the new key opens the file, and the password still opens it too.
    QVERIFY_THROWS_EXCEPTION(DbError, DataFile::openSealed(data, first, DataFile::Secret::RecoveryKey));
    QVERIFY(DataFile::openSealed(data, second, DataFile::Secret::RecoveryKey));
    QVERIFY(DataFile::openSealed(data, QStringLiteral("secret"), DataFile::Secret::Password));
}
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
