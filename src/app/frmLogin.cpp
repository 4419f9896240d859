/*
 * One dialog serves three uses: logging in, adding a login, and verifying the login before it is
 * removed. The constructor relabels the button for Add and Verify, fills in the remembered user
 * name and wires the buttons. login() then either stores new credentials or checks them. The
 * result of a check goes into the shared context's LoginPassed rather than staying in the dialog,
 * so callers read it there after exec() returns.
 */
#include "frmLogin.h"

#include "db/LoginSecurity.h"
#include "platform/AppContext.h"
#include "platform/Program.h"
#include "ui_frmLogin.h"

#include <QTimer>

frmLogin::frmLogin(AppContext& context, Use use, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmLogin>()), m_context(context), m_use(use) {
    m_ui->setupUi(this);
    if (use == Use::Add)
        m_ui->cmdLogin->setText(QStringLiteral("Add &Login"));
    if (use == Use::Verify) {
        m_ui->cmdLogin->setText(QStringLiteral("&OK"));
        setWindowTitle(QStringLiteral("Tamarindledger Login Verification"));
    }
    const LoginSecurity::Settings settings = LoginSecurity::Read(*context.AppDatabase);
    if (settings.showUser) {
        m_ui->chkShowUsr->setChecked(true);
        m_ui->txtUsr->setText(settings.user);
    }
    if (!m_ui->txtUsr->text().trimmed().isEmpty())
        QTimer::singleShot(0, m_ui->txtPwd, qOverload<>(&QWidget::setFocus));
    connect(m_ui->cmdLogin, &QPushButton::clicked, this, &frmLogin::login);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, [this] {
        m_context.LoginPassed = false;
        reject();
    });
}

frmLogin::~frmLogin() = default;

bool frmLogin::passed() const { return m_context.LoginPassed; }

void frmLogin::login() {
    Database& db = *m_context.AppDatabase;
    auto inform = [this](Dialogs::Icon icon, const QString& text) {
        m_context.dialogs.message({icon, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, ProgramTitle(), text});
    };
    // In Add mode the dialog closes after one press whether or not anything was stored; empty
    // fields only show a message first.
    if (m_use == Use::Add) {
        if (m_ui->txtUsr->text().isEmpty() || m_ui->txtPwd->text().isEmpty()) {
            inform(Dialogs::Icon::Information, QStringLiteral("User Name or Password cannot be empty"));
            m_ui->txtUsr->setFocus();
        } else {
            LoginSecurity::Add(db, m_ui->txtUsr->text(), m_ui->txtPwd->text());
            m_context.LoginRequired = true;
            inform(Dialogs::Icon::Information, QStringLiteral("The Login information has been added to the database."));
            emit added();
        }
        accept();
        return;
    }
    // m_attempts counts checks across presses: the first and second failures show a retry message,
    // and the third rejects the dialog.
    ++m_attempts;
    m_context.LoginPassed = LoginSecurity::Verify(db, m_ui->txtUsr->text(), m_ui->txtPwd->text());
    if (m_context.LoginPassed) {
        // The choice to show the user name is saved only after a successful check.
        LoginSecurity::SetShowUser(db, m_ui->chkShowUsr->isChecked());
        accept();
    } else if (m_attempts < 3) {
        inform(Dialogs::Icon::Information, QStringLiteral("User Name or Passord is incorrect. Try Again!"));
    } else {
        inform(Dialogs::Icon::Exclamation, QStringLiteral("User Name or Passord is incorrect."));
        reject();
    }
}
