/*
 * Builds and drives the calendar popup that serves a date box. makeDatePopup creates it hidden and
 * limited to the program's date range, toggleDatePopup opens it under its button or closes it, and
 * opensDatePopup tells which keys ask for it.
 */
#include "DatePopup.h"

#include "core/money/Dates.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

QCalendarWidget* makeDatePopup(QWidget* parent) {
    auto* calendar = new QCalendarWidget(parent);
    calendar->setObjectName(QStringLiteral("calendar"));
    // As a Qt::Popup it floats above its parent window and closes on a click outside it.
    calendar->setWindowFlags(Qt::Popup);
    calendar->setDateRange(EarliestDate, LatestDate);
    calendar->hide();
    nameCalendarParts(calendar);
    return calendar;
}

void nameCalendarParts(QCalendarWidget* calendar) {
    calendar->setAccessibleName(QStringLiteral("Calendar"));
    if (auto* days = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview")))
        days->setAccessibleName(QStringLiteral("Days of the month"));
    if (auto* year = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_yearedit")))
        year->setAccessibleName(QStringLiteral("Year"));
}

void toggleDatePopup(QCalendarWidget* calendar, const QLineEdit* box, const QWidget* button, const QDate& fallback) {
    if (calendar->isVisible()) {
        calendar->hide();
        return;
    }
    // Box text that does not parse as a short date falls back to the given date.
    calendar->setSelectedDate(dateFromShortText(box->text()).value_or(fallback));
    calendar->move(button->mapToGlobal(QPoint(0, button->height())));
    calendar->show();
    calendar->setFocus();
}

bool opensDatePopup(const QKeyEvent* key) {
    return key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier));
}
