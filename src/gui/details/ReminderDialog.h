#pragma once

#include "core/details/ReminderScan.h"

#include <QDialog>

#include <memory>

namespace Ui {
class ReminderDialog;
}

// One due task at start-up.
class ReminderDialog : public QDialog {
    Q_OBJECT
public:
    ReminderDialog(const ReminderScan::Reminder& reminder, QWidget* parent = nullptr);
    ~ReminderDialog() override;

    // How the user closed it; TitleBar until a button is pressed.
    ReminderScan::Answer answer() const;
    // Shows it modally, centred over the parent, and tells the answer.
    static ReminderScan::Answer ask(const ReminderScan::Reminder& reminder, QWidget* parent);

private:
    std::unique_ptr<Ui::ReminderDialog> m_ui;
    ReminderScan::Closed m_closed = ReminderScan::Closed::TitleBar;
};
