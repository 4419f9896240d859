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
struct AppContext;

// Turns a repeating task into the detail screen's list of reminder dates.
class RecurrenceDialog : public QDialog {
    Q_OBJECT
public:
    explicit RecurrenceDialog(AppContext& context, QWidget* parent = nullptr);
    ~RecurrenceDialog() override;

    // Starts the series on a date the user typed before opening the dialog.
    void setStartDate(const QDate& date);
    // False, with the user told why, when the fields give no dates.
    bool evaluate();

signals:
    // The dates of the last evaluation; none after Cancel.
    void datesEvaluated(const QList<QDate>& dates);
    // Whether the dates stand in for the date box.
    void dateListShown(bool shown);

private:
    std::optional<QDate> dateOf(const QLineEdit* box) const;
    void showResultControls(bool shown);
    void yearChosen(QLineEdit* box, QComboBox* years);
    void openCalendar(QLineEdit* box, QComboBox* years);

    std::unique_ptr<Ui::RecurrenceDialog> m_ui;
    AppContext& m_context;
    QCalendarWidget* m_calendar;
    QLineEdit* m_calendarBox = nullptr;
    QComboBox* m_calendarYears = nullptr;
};
