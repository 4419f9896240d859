#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class LoginDialog;
}
struct AppContext;

// The login: asked at start-up (where it also unlocks an encrypted data
// file, with the password or the recovery key), added from the security
// menu entry, verified again before it is removed, and given a new password.
// A new password is typed twice. Encrypt is the choice made at start-up
// when a plain file lies where an encrypted one was: the login is given (and
// checked against the file's, if it has one) and the file is encrypted with it.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    enum class Use { Login, Add, Verify, Change, Encrypt };

    LoginDialog(AppContext& context, Use use, QWidget* parent = nullptr);
    ~LoginDialog() override;

    // Three wrong answers used up this opening.
    bool attemptsUsedUp() const { return m_attempts >= 3 && !passed(); }
    bool passed() const;
    // The encrypted data file was opened with its recovery key.
    bool recovered() const { return m_recovered; }
    // The password a passed Verify was given, for work that needs it again.
    QString password() const;

private:
    void login();
    void add();
    enum class Unlocked { Opened, Wrong, Failed };
    // Opens the encrypted data file. A wrong recovery key and a file that
    // cannot be opened at all (the dialog then closes) are told here.
    Unlocked unlock(const QString& secret, bool recoveryKey);
    void useRecoveryKey();
    void inform(const QString& text, bool warning = false);
    // After a refusal: the boxes named emptied, and the first of them takes the focus.
    void retype(std::initializer_list<class QLineEdit*> boxes);

    std::unique_ptr<Ui::LoginDialog> m_ui;
    AppContext& m_context;
    Use m_use;
    int m_attempts = 0;
    bool m_unlocking = false;
    bool m_recovered = false;
};
