/*
 * Declares the lead-time dialog. It holds the AppContext by reference for its database and
 * messages, so the context must outlive it, and it filters the keys typed into its one box.
 */
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmSetReminder;
}
struct AppContext;

// How many days ahead the start-up reminders come.
class frmSetReminder : public QDialog {
    Q_OBJECT
public:
    explicit frmSetReminder(AppContext& context, QWidget* parent = nullptr);
    ~frmSetReminder() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setEditing(bool on);
    void save();

    std::unique_ptr<Ui::frmSetReminder> m_ui;
    AppContext& m_context;
};
