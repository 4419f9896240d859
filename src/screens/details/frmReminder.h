#pragma once

#include "clsRmndr.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmReminder;
}

// One due task at start-up.
class frmReminder : public QDialog {
    Q_OBJECT
public:
    frmReminder(const clsRmndr::Reminder& reminder, QWidget* parent = nullptr);
    ~frmReminder() override;

    // How the user closed it; TitleBar until a button is pressed.
    clsRmndr::Answer answer() const;
    // Shows it modally, centred over the parent, and tells the answer.
    static clsRmndr::Answer ask(const clsRmndr::Reminder& reminder, QWidget* parent);

private:
    std::unique_ptr<Ui::frmReminder> m_ui;
    clsRmndr::Closed m_closed = clsRmndr::Closed::TitleBar;
};
