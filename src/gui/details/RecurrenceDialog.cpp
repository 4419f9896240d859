/*
 * Builds a list of reminder dates from a start date, an end date or a count of occurrences, and a
 * weekly, monthly or yearly pattern. Each date field has a year box and a calendar button; one
 * popup calendar serves both fields and remembers which one it was opened for. Evaluate hands the
 * fields to Recurrence::evaluate and fills the grid; OK evaluates again and accepts only with at
 * least one date, while Cancel sends an empty list. Results leave only through the datesEvaluated
 * and dateListShown signals, so the receiver connects to them before the user can press a button.
 */
#include "RecurrenceDialog.h"

#include "gui/widgets/DatePopup.h"

#include "core/details/DetailItems.h"
#include "core/details/Recurrence.h"
#include "core/money/Dates.h"
#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "ui_RecurrenceDialog.h"

#include <QCalendarWidget>
#include <QHeaderView>

RecurrenceDialog::RecurrenceDialog(AppContext& context, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::RecurrenceDialog>()), m_context(context),
      m_calendar(new QCalendarWidget(this)) {
    m_ui->setupUi(this);
    nameCalendarParts(m_calendar);
    // The grid and the OK and Cancel buttons stay hidden until the first evaluation succeeds.
    showResultControls(false);
    const QDate today = context.today();
    // Both year boxes carry the year as item data, which findData below looks up; a year outside
    // this range finds no item, and index -1 leaves the box with nothing selected.
    for (int year = 1991; year <= 2350; ++year) {
        m_ui->endYearBox->addItem(QString::number(year), year);
        m_ui->startYearBox->addItem(QString::number(year), year);
    }
    m_ui->endYearBox->setCurrentIndex(m_ui->endYearBox->findData(today.year()));
    m_ui->startYearBox->setCurrentIndex(m_ui->startYearBox->findData(today.year()));
    m_ui->startDateEdit->setText(shortDateText(today));
    m_ui->endDateEdit->setText(shortDateText(today));
    m_ui->dateGrid->setColumnCount(1);
    m_ui->dateGrid->setHorizontalHeaderLabels({QStringLiteral("Reminder Dates")});
    m_ui->dateGrid->horizontalHeader()->setStretchLastSection(true);
    // Six dates in view at once, under the header.
    m_ui->dateGrid->setMinimumHeight(m_ui->dateGrid->horizontalHeader()->sizeHint().height() +
                                     6 * m_ui->dateGrid->verticalHeader()->defaultSectionSize() +
                                     2 * m_ui->dateGrid->frameWidth());
    m_ui->statusBar->showMessage(QStringLiteral("At most 500 reminder dates are made at a time."));

    m_calendar->setObjectName(QStringLiteral("calendar"));
    // As a popup it closes itself on a click elsewhere, and it is moved under a field each time it
    // opens.
    m_calendar->setWindowFlags(Qt::Popup);
    m_calendar->hide();
    // Clicking or activating a day writes it into the field the calendar was opened for and moves
    // that field's year box to match; before any opening there is no field, and the pick is
    // ignored.
    auto picked = [this](QDate date) {
        if (!m_calendarBox)
            return;
        m_calendarBox->setText(shortDateText(date));
        m_calendarYears->setCurrentIndex(m_calendarYears->findData(date.year()));
        m_calendar->hide();
    };
    connect(m_calendar, &QCalendarWidget::clicked, this, picked);
    connect(m_calendar, &QCalendarWidget::activated, this, picked);
    connect(m_ui->startCalendarButton, &QToolButton::clicked, this, [this] { openCalendar(m_ui->startDateEdit, m_ui->startYearBox); });
    connect(m_ui->endCalendarButton, &QToolButton::clicked, this, [this] { openCalendar(m_ui->endDateEdit, m_ui->endYearBox); });
    connect(m_ui->startYearBox, &QComboBox::activated, this, [this] { yearChosen(m_ui->startDateEdit, m_ui->startYearBox); });
    connect(m_ui->endYearBox, &QComboBox::activated, this, [this] { yearChosen(m_ui->endDateEdit, m_ui->endYearBox); });
    connect(m_ui->evaluateButton, &QPushButton::clicked, this, &RecurrenceDialog::evaluate);
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] {
        // The dates taken are those the fields give now, not a list left from before.
        if (!evaluate())
            return;
        // Evaluation can succeed with no dates, and this check keeps OK from handing on an empty
        // list.
        if (m_ui->dateGrid->rowCount() == 0) {
            m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                       programTitle(), NoRecurrenceDate});
            return;
        }
        emit dateListShown(true);
        accept();
    });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] {
        // Cancel clears whatever an earlier Evaluate sent, leaving the receiver with no dates and
        // the date box in place.
        emit datesEvaluated({});
        emit dateListShown(false);
        reject();
    });
}

RecurrenceDialog::~RecurrenceDialog() = default;

std::optional<QDate> RecurrenceDialog::dateOf(const QLineEdit* box) const {
    return dateFromShortText(box->text());
}

void RecurrenceDialog::showResultControls(bool shown) {
    for (QWidget* w : {static_cast<QWidget*>(m_ui->reminderLabel), static_cast<QWidget*>(m_ui->dateGrid),
                       static_cast<QWidget*>(m_ui->okButton), static_cast<QWidget*>(m_ui->cancelButton)})
        w->setVisible(shown);
}

// Moves the field's date to the chosen year, keeping month and day: 29 Feb 2024 with 2025 chosen
// becomes 28 Feb 2025, as addYears takes the month's last day. An empty or bad field starts from
// today, and the calendar is set to today's day in that year.
void RecurrenceDialog::yearChosen(QLineEdit* box, QComboBox* years) {
    const int year = years->currentData().toInt();
    const QDate today = m_context.today();
    const QDate base = dateOf(box).value_or(today);
    const QDate moved = base.addYears(year - base.year());
    box->setText(shortDateText(moved));
    m_calendar->setSelectedDate(today.addYears(year - today.year()));
}

void RecurrenceDialog::openCalendar(QLineEdit* box, QComboBox* years) {
    // A second press on either button closes the open popup instead of reopening it.
    if (m_calendar->isVisible()) {
        m_calendar->hide();
        return;
    }
    // Filling a bad field with today first makes the dereference below hold a value.
    if (!dateOf(box))
        box->setText(shortDateText(m_context.today()));
    m_calendarBox = box;
    m_calendarYears = years;
    m_calendar->setSelectedDate(*dateOf(box));
    m_calendar->move(box->mapToGlobal(QPoint(0, box->height())));
    m_calendar->show();
}

void RecurrenceDialog::setStartDate(const QDate& date) {
    m_ui->startDateEdit->setText(shortDateText(date));
    m_ui->startYearBox->setCurrentIndex(m_ui->startYearBox->findData(date.year()));
}

bool RecurrenceDialog::evaluate() {
    auto refuse = [this](const QString& text) {
        m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                   programTitle(), text});
        return false;
    };
    const std::optional<QDate> start = dateOf(m_ui->startDateEdit);
    const std::optional<QDate> end = dateOf(m_ui->endDateEdit);
    if (!start)
        return refuse(QStringLiteral("The start date is not a date. Pick it with the calendar button."));
    if (!end)
        return refuse(QStringLiteral("The end date is not a date. Pick it with the calendar button."));
    std::optional<int> count;
    // The count is read only when the end-after option is on; otherwise it stays empty and the end
    // date bounds the series. Text such as "abc" or "-3" is refused, while 0 passes on.
    if (m_ui->endAfterOption->isChecked()) {
        bool ok = false;
        count = m_ui->occurrencesEdit->text().trimmed().toInt(&ok);
        if (!ok || *count < 0)
            return refuse(QStringLiteral("The number of occurrences must be a whole number."));
    }
    // With neither weekly nor monthly checked, the pattern is yearly.
    const Recurrence::Pattern pattern = m_ui->weeklyOption->isChecked()   ? Recurrence::Pattern::Weekly
                                        : m_ui->monthlyOption->isChecked() ? Recurrence::Pattern::Monthly
                                                                         : Recurrence::Pattern::Yearly;
    const std::optional<QList<QDate>> dates = Recurrence::evaluate(m_context.dialogs, pattern, *start, count, *end);
    // An empty result from Recurrence::evaluate ends here without a message from this dialog.
    if (!dates)
        return false;
    QTableWidget* grid = m_ui->dateGrid;
    // Rows from an earlier evaluation are cleared before the new dates go in, each shown as the
    // short date followed by the locale's weekday name.
    grid->setRowCount(0);
    for (const QDate& d : *dates) {
        grid->insertRow(grid->rowCount());
        grid->setItem(grid->rowCount() - 1, 0,
                      new QTableWidgetItem(shortDateText(d) + QStringLiteral(", ") + QLocale().dayName(d.dayOfWeek())));
    }
    emit datesEvaluated(*dates);
    showResultControls(true);
    return true;
}
