#include "LoginDialog.h"

#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "core/storage/LoginSecurity.h"
#include "ui_LoginDialog.h"

#include <QTimer>

LoginDialog::LoginDialog(AppContext& context, Use use, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::LoginDialog>()), m_context(context), m_use(use) {
    m_ui->setupUi(this);
    if (use == Use::Add)
        m_ui->loginButton->setText(QStringLiteral("Add &Login"));
    if (use == Use::Verify) {
        m_ui->loginButton->setText(QStringLiteral("&OK"));
        setWindowTitle(QStringLiteral("Tamarindledger Login Verification"));
    }
    // Wide enough for its whole caption.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 160);
    const LoginSecurity::Settings settings = LoginSecurity::read(*context.database);
    if (settings.showUser) {
        m_ui->showUserCheck->setChecked(true);
        m_ui->userEdit->setText(settings.user);
    }
    if (!m_ui->userEdit->text().trimmed().isEmpty())
        QTimer::singleShot(0, m_ui->passwordEdit, qOverload<>(&QWidget::setFocus));
    connect(m_ui->loginButton, &QPushButton::clicked, this, &LoginDialog::login);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] {
        m_context.loginPassed = false;
        reject();
    });
}

LoginDialog::~LoginDialog() = default;

bool LoginDialog::passed() const { return m_context.loginPassed; }

void LoginDialog::login() {
    Database& db = *m_context.database;
    auto inform = [this](Dialogs::Icon icon, const QString& text) {
        m_context.dialogs.message({icon, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(), text});
    };
    if (m_use == Use::Add) {
        if (m_ui->userEdit->text().isEmpty() || m_ui->passwordEdit->text().isEmpty()) {
            inform(Dialogs::Icon::Information, QStringLiteral("User Name or Password cannot be empty"));
            m_ui->userEdit->setFocus();
            return; // nothing stored: the user goes on typing
        }
        LoginSecurity::add(db, m_ui->userEdit->text(), m_ui->passwordEdit->text());
        LoginSecurity::setShowUser(db, m_ui->showUserCheck->isChecked());
        m_context.loginRequired = true;
        inform(Dialogs::Icon::Information, QStringLiteral("The Login information has been added to the database."));
        accept();
        return;
    }
    ++m_attempts;
    m_context.loginPassed = LoginSecurity::verify(db, m_ui->userEdit->text(), m_ui->passwordEdit->text());
    if (m_context.loginPassed) {
        LoginSecurity::setShowUser(db, m_ui->showUserCheck->isChecked());
        accept();
    } else if (m_attempts < 3) {
        inform(Dialogs::Icon::Information, QStringLiteral("User Name or Password is incorrect. Try Again!"));
    } else {
        inform(Dialogs::Icon::Exclamation, QStringLiteral("User Name or Password is incorrect."));
        reject();
    }
}
