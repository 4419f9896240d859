#include "LoginDialog.h"

#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "core/storage/DataFile.h"
#include "core/storage/Encryption.h"
#include "core/storage/LoginSecurity.h"
#include "ui_LoginDialog.h"

#include <QApplication>
#include <QTimer>

#include <sqlite3.h>

LoginDialog::LoginDialog(AppContext& context, Use use, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::LoginDialog>()), m_context(context), m_use(use) {
    m_ui->setupUi(this);
    if (use == Use::Add)
        m_ui->loginButton->setText(QStringLiteral("Add &Login"));
    if (use == Use::Verify) {
        m_ui->loginButton->setText(QStringLiteral("&OK"));
        setWindowTitle(QStringLiteral("Tamarindledger Login Verification"));
    }
    if (use == Use::Change) {
        m_ui->loginButton->setText(QStringLiteral("&Change Password"));
        m_ui->passwordLabel->setText(QStringLiteral("New &Password:"));
        setWindowTitle(QStringLiteral("Change Login Password"));
    }
    // Wide enough for its whole caption.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 160);
    m_unlocking = use == Use::Login && !context.database && DataFile::isSealed(context.paths.dataFile());
    const LoginSecurity::Settings settings =
        m_unlocking ? LoginSecurity::Settings{DataFile::shownUser(context.paths.dataFile()), true}
                    : LoginSecurity::read(*context.database);
    if (settings.showUser && !settings.user.isEmpty()) {
        m_ui->showUserCheck->setChecked(true);
        m_ui->userEdit->setText(settings.user);
    }
    m_ui->encryptCheck->setVisible((use == Use::Add || use == Use::Change) && !context.database->seal());
    // Offered on a change too, but taken only when asked for.
    m_ui->encryptCheck->setChecked(use == Use::Add);
    m_ui->recoveryButton->setVisible(m_unlocking);
    if (!m_ui->userEdit->text().trimmed().isEmpty())
        QTimer::singleShot(0, m_ui->passwordEdit, qOverload<>(&QWidget::setFocus));
    connect(m_ui->loginButton, &QPushButton::clicked, this, &LoginDialog::login);
    connect(m_ui->recoveryButton, &QPushButton::clicked, this, &LoginDialog::useRecoveryKey);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] {
        m_context.loginPassed = false;
        reject();
    });
}

LoginDialog::~LoginDialog() = default;

bool LoginDialog::passed() const { return m_context.loginPassed; }

void LoginDialog::inform(const QString& text, bool warning) {
    m_context.dialogs.message({warning ? Dialogs::Icon::Exclamation : Dialogs::Icon::Information, Dialogs::Buttons::Ok,
                               Dialogs::Answer::Ok, programTitle(), text});
}

void LoginDialog::add() {
    Database& db = *m_context.database;
    if (m_ui->userEdit->text().isEmpty() || m_ui->passwordEdit->text().isEmpty()) {
        inform(QStringLiteral("User Name or Password cannot be empty"));
        m_ui->userEdit->setFocus();
        return; // nothing stored: the user goes on typing
    }
    const QString password = m_ui->passwordEdit->text();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // An encrypted file takes the new password as its key's wrapping too.
        Encryption::changePassword(db, m_ui->userEdit->text(), password);
        LoginSecurity::setShowUser(db, m_ui->showUserCheck->isChecked());
    } catch (const DbError& error) {
        QApplication::restoreOverrideCursor();
        m_context.tellFailure(error, QStringLiteral("The login was not saved; what you typed is still in the box"));
        return;
    }
    m_context.loginRequired = true;
    QString recoveryKey;
    std::optional<DbError> notEncrypted;
    if (m_ui->encryptCheck->isVisible() && m_ui->encryptCheck->isChecked()) {
        try {
            Encryption::encrypt(db, password, recoveryKey);
        } catch (const DbError& error) {
            notEncrypted = error;
        }
    }
    QApplication::restoreOverrideCursor();
    inform(m_use == Use::Change ? QStringLiteral("The login's password has been changed.")
                                : QStringLiteral("The Login information has been added to the database."));
    if (notEncrypted)
        m_context.tellFailure(*notEncrypted, m_use == Use::Change
                                                 ? QStringLiteral("The data file was not encrypted; it is as it "
                                                                  "was, with the new password saved")
                                                 : QStringLiteral("The data file was not encrypted; it is as it "
                                                                  "was, with the login added"));
    else if (!recoveryKey.isEmpty())
        inform(QStringLiteral("The data file is encrypted. Its recovery key, shown only this once:\n\n%1\n\n"
                              "Write it down or print it, and keep it apart from the computer: it opens the data "
                              "file if the password is forgotten.")
                   .arg(recoveryKey),
               true);
    accept();
}

LoginDialog::Unlocked LoginDialog::unlock(const QString& secret, bool recoveryKey) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        std::unique_ptr<Database> db = DataFile::openSealed(
            m_context.paths.dataFile(), secret, recoveryKey ? DataFile::Secret::RecoveryKey : DataFile::Secret::Password);
        QApplication::restoreOverrideCursor();
        // The password opened the file; the name must be the login's too.
        if (!recoveryKey && LoginSecurity::read(*db).user.toLower() != m_ui->userEdit->text().toLower())
            return Unlocked::Wrong;
        m_context.database = std::move(db);
        return Unlocked::Opened;
    } catch (const DbError& error) {
        QApplication::restoreOverrideCursor();
        if (error.code() != SQLITE_AUTH) {
            m_context.tellFailure(error, QStringLiteral("The data file was not opened and is as it was"));
            m_attempts = 3;
            reject();
            return Unlocked::Failed;
        }
        if (recoveryKey)
            inform(error.text());
        return Unlocked::Wrong;
    }
}

void LoginDialog::useRecoveryKey() {
    const std::optional<QString> key = m_context.dialogs.input(
        QStringLiteral("The recovery key you wrote down when the data file was encrypted:"),
        QStringLiteral("Use Recovery Key"), QString());
    if (!key || key->trimmed().isEmpty() || unlock(*key, true) != Unlocked::Opened)
        return;
    m_recovered = true;
    m_context.loginPassed = true;
    accept();
}

void LoginDialog::login() {
    if (m_use == Use::Add || m_use == Use::Change) {
        add();
        return;
    }
    ++m_attempts;
    if (m_unlocking) {
        const Unlocked unlocked = unlock(m_ui->passwordEdit->text(), false);
        if (unlocked == Unlocked::Failed)
            return; // told and closed: the file cannot be opened at all
        m_context.loginPassed = unlocked == Unlocked::Opened;
    } else {
        m_context.loginPassed =
            LoginSecurity::verify(*m_context.database, m_ui->userEdit->text(), m_ui->passwordEdit->text());
    }
    if (m_context.loginPassed) {
        try {
            LoginSecurity::setShowUser(*m_context.database, m_ui->showUserCheck->isChecked());
        } catch (const DbError& error) {
            // The login stands; only the tick is not kept.
            m_context.tellFailure(error, QStringLiteral("The \"Show User Name\" choice was not saved"));
        }
        accept();
    } else if (m_attempts < 3) {
        inform(QStringLiteral("User Name or Password is incorrect. Try Again!"));
    } else {
        inform(QStringLiteral("User Name or Password is incorrect."), true);
        reject();
    }
}
