#pragma once

class QCalendarWidget;
class QDate;
class QKeyEvent;
class QLineEdit;
class QWidget;

// The calendar that helps a date box: a popup kept to the dates the file can hold.
QCalendarWidget* makeDatePopup(QWidget* parent);
// Names the calendar's own month view and year box for screen readers.
void nameCalendarParts(QCalendarWidget* calendar);
// Hides it when shown; otherwise shows it under its button at the box's date
// (or the fallback) with the keyboard in it.
void toggleDatePopup(QCalendarWidget* calendar, const QLineEdit* box, const QWidget* button, const QDate& fallback);
// Alt+Down or F4, the keys that open a date picker's calendar.
bool opensDatePopup(const QKeyEvent* key);
