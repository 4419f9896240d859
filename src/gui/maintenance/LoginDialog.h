#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class LoginDialog;
}
struct AppContext;

// The login: asked at start-up, added from the security menu entry, and
// verified again before it is removed.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    enum class Use { Login, Add, Verify };

    LoginDialog(AppContext& context, Use use, QWidget* parent = nullptr);
    ~LoginDialog() override;

    // Three wrong answers used up this opening.
    bool attemptsUsedUp() const { return m_attempts >= 3 && !passed(); }
    bool passed() const;

private:
    void login();

    std::unique_ptr<Ui::LoginDialog> m_ui;
    AppContext& m_context;
    Use m_use;
    int m_attempts = 0;
};
