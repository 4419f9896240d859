/*
 * Declares a dialog that works on the frmAcctDtl and the AppContext it is given, both held as
 * references, so each must outlive it. Its date boxes come paired with year lists, which
 * openCalendar and yearChosen take together, and dateOf reads a box into an optional date.
 */
#pragma once

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class frmReminderRecurr;
}
class QCalendarWidget;
class QComboBox;
class QLineEdit;
class frmAcctDtl;
struct AppContext;

// Turns a repeating task into the detail screen's list of reminder dates.
class frmReminderRecurr : public QDialog {
    Q_OBJECT
public:
    frmReminderRecurr(AppContext& context, frmAcctDtl& details, QWidget* parent = nullptr);
    ~frmReminderRecurr() override;

    void Evaluate();

private:
    std::optional<QDate> dateOf(const QLineEdit* box) const;
    void ShowResultControls(bool shown);
    void yearChosen(QLineEdit* box, QComboBox* years);
    void openCalendar(QLineEdit* box, QComboBox* years);

    std::unique_ptr<Ui::frmReminderRecurr> m_ui;
    AppContext& m_context;
    frmAcctDtl& m_details;
    QCalendarWidget* m_calendar;
    // Both start null, before any calendar has been opened.
    QLineEdit* m_calendarBox = nullptr;
    QComboBox* m_calendarYears = nullptr;
};
