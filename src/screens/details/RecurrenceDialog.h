/*
 * Declares a dialog built on an AppContext and an AccountDetailsWindow. It owns a calendar pointer
 * and keeps a date box and year combo pair, m_calendarBox and m_calendarYears, which both start
 * null. evaluate is its only public action apart from construction.
 */
#pragma once

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class RecurrenceDialog;
}
class QCalendarWidget;
class QComboBox;
class QLineEdit;
class AccountDetailsWindow;
struct AppContext;

// Turns a repeating task into the detail screen's list of reminder dates.
class RecurrenceDialog : public QDialog {
    Q_OBJECT
public:
    RecurrenceDialog(AppContext& context, AccountDetailsWindow& details, QWidget* parent = nullptr);
    ~RecurrenceDialog() override;

    void evaluate();

private:
    std::optional<QDate> dateOf(const QLineEdit* box) const;
    void showResultControls(bool shown);
    void yearChosen(QLineEdit* box, QComboBox* years);
    void openCalendar(QLineEdit* box, QComboBox* years);

    std::unique_ptr<Ui::RecurrenceDialog> m_ui;
    AppContext& m_context;
    AccountDetailsWindow& m_details;
    QCalendarWidget* m_calendar;
    QLineEdit* m_calendarBox = nullptr;
    QComboBox* m_calendarYears = nullptr;
};
