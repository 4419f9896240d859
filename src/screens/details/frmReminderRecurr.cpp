/*
 * Lets the user describe a repeating reminder by a start date, an end date or an occurrence count,
 * and a weekly, monthly or yearly pattern. It hands the resulting dates to the frmAcctDtl that
 * opened it. Each date box is paired with a year combo, and both pairs share one popup calendar;
 * m_calendarBox and m_calendarYears record which pair it writes to. Evaluate checks the input,
 * gets the dates from Recurrence::Evaluate, lists them and passes them on through setDateList. OK
 * then shows the detail screen's date list, and Cancel empties and hides it.
 */
#include "frmReminderRecurr.h"

#include "Recurrence.h"
#include "frmAcctDtl.h"
#include "platform/AppContext.h"
#include "platform/Dates.h"
#include "platform/Program.h"
#include "ui_frmReminderRecurr.h"

#include <QCalendarWidget>
#include <QHeaderView>

frmReminderRecurr::frmReminderRecurr(AppContext& context, frmAcctDtl& details, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmReminderRecurr>()), m_context(context), m_details(details),
      m_calendar(new QCalendarWidget(this)) {
    m_ui->setupUi(this);
    // The result grid, OK and Cancel stay hidden until a successful Evaluate, so OK cannot be
    // pressed before there are dates.
    ShowResultControls(false);
    const QDate today = context.today();
    // Each year item carries its year as data for findData. A current year outside this range
    // gives -1 and leaves the combo without a selection.
    for (int year = 1991; year <= 2350; ++year) {
        m_ui->cmbYear0->addItem(QString::number(year), year);
        m_ui->cmbYear1->addItem(QString::number(year), year);
    }
    m_ui->cmbYear0->setCurrentIndex(m_ui->cmbYear0->findData(today.year()));
    m_ui->cmbYear1->setCurrentIndex(m_ui->cmbYear1->findData(today.year()));
    m_ui->txtStrtDT->setText(shortDateText(today));
    m_ui->txtEndDT->setText(shortDateText(today));
    m_ui->vsFGReminderDate->setColumnCount(1);
    m_ui->vsFGReminderDate->setHorizontalHeaderLabels({QStringLiteral("Reminder Dates")});
    m_ui->vsFGReminderDate->horizontalHeader()->setStretchLastSection(true);
    m_ui->StatusBar1->showMessage(QStringLiteral("Maximum of 500 reminders could be populated at a given time."));

    m_calendar->setObjectName(QStringLiteral("ctDt"));
    m_calendar->setWindowFlags(Qt::Popup);
    m_calendar->hide();
    // Writes into whichever box openCalendar last set. Before any box is set, picks are ignored.
    auto picked = [this](QDate date) {
        if (!m_calendarBox)
            return;
        m_calendarBox->setText(shortDateText(date));
        m_calendarYears->setCurrentIndex(m_calendarYears->findData(date.year()));
        m_calendar->hide();
    };
    connect(m_calendar, &QCalendarWidget::clicked, this, picked);
    connect(m_calendar, &QCalendarWidget::activated, this, picked);
    // The start box pairs with cmbYear1 and the end box with cmbYear0.
    connect(m_ui->cmdDt1, &QToolButton::clicked, this, [this] { openCalendar(m_ui->txtStrtDT, m_ui->cmbYear1); });
    connect(m_ui->cmdDt0, &QToolButton::clicked, this, [this] { openCalendar(m_ui->txtEndDT, m_ui->cmbYear0); });
    connect(m_ui->cmbYear1, &QComboBox::activated, this, [this] { yearChosen(m_ui->txtStrtDT, m_ui->cmbYear1); });
    connect(m_ui->cmbYear0, &QComboBox::activated, this, [this] { yearChosen(m_ui->txtEndDT, m_ui->cmbYear0); });
    connect(m_ui->cmdEval, &QPushButton::clicked, this, &frmReminderRecurr::Evaluate);
    connect(m_ui->cmdOK, &QPushButton::clicked, this, [this] {
        m_details.showDateList(true);
        accept();
    });
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, [this] {
        m_details.setDateList({});
        m_details.showDateList(false);
        reject();
    });
}

frmReminderRecurr::~frmReminderRecurr() = default;

std::optional<QDate> frmReminderRecurr::dateOf(const QLineEdit* box) const {
    // Parsed with the locale's short date format; text that does not parse gives no date.
    const QDate date = QLocale().toDate(box->text().trimmed(), shortDateFormat());
    return date.isValid() ? std::optional(date) : std::nullopt;
}

void frmReminderRecurr::ShowResultControls(bool shown) {
    for (QWidget* w : {static_cast<QWidget*>(m_ui->lblReminder), static_cast<QWidget*>(m_ui->vsFGReminderDate),
                       static_cast<QWidget*>(m_ui->cmdOK), static_cast<QWidget*>(m_ui->cmdCancel)})
        w->setVisible(shown);
}

void frmReminderRecurr::yearChosen(QLineEdit* box, QComboBox* years) {
    const int year = years->currentData().toInt();
    const QDate today = m_context.today();
    const QDate base = dateOf(box).value_or(today);
    // Keeps the month and day and changes only the year; a box that does not parse starts from
    // today. QDate::addYears turns 29 February into 28 February in a non-leap year.
    const QDate moved = base.addYears(year - base.year());
    box->setText(shortDateText(moved));
    // The calendar's selection follows today moved to the chosen year, not the date in the box.
    m_calendar->setSelectedDate(today.addYears(year - today.year()));
}

void frmReminderRecurr::openCalendar(QLineEdit* box, QComboBox* years) {
    // A second click on either calendar button just closes the calendar.
    if (m_calendar->isVisible()) {
        m_calendar->hide();
        return;
    }
    // Text that is not a date is replaced by today, so the dateOf below always has a value.
    if (!dateOf(box))
        box->setText(shortDateText(m_context.today()));
    m_calendarBox = box;
    m_calendarYears = years;
    m_calendar->setSelectedDate(*dateOf(box));
    m_calendar->move(box->mapToGlobal(QPoint(0, box->height())));
    m_calendar->show();
}

void frmReminderRecurr::Evaluate() {
    auto refuse = [this](const QString& text) {
        m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                   ProgramTitle(), text});
    };
    const std::optional<QDate> start = dateOf(m_ui->txtStrtDT);
    const std::optional<QDate> end = dateOf(m_ui->txtEndDT);
    if (!start)
        return refuse(QStringLiteral("The start date is not a date. Pick it with the calendar button."));
    if (!end)
        return refuse(QStringLiteral("The end date is not a date. Pick it with the calendar button."));
    std::optional<int> count;
    // The count is read only when OptEnd0 is checked. Negative or non-numeric text is refused,
    // zero is accepted, and otherwise count stays empty.
    if (m_ui->OptEnd0->isChecked()) {
        bool ok = false;
        count = m_ui->txtOcurr->text().trimmed().toInt(&ok);
        if (!ok || *count < 0)
            return refuse(QStringLiteral("The number of occurences must be a whole number."));
    }
    // optPeriod0 means weekly, optPeriod1 monthly, and anything else yearly.
    const Recurrence::Pattern pattern = m_ui->optPeriod0->isChecked()   ? Recurrence::Pattern::Weekly
                                        : m_ui->optPeriod1->isChecked() ? Recurrence::Pattern::Monthly
                                                                         : Recurrence::Pattern::Yearly;
    const std::optional<QList<QDate>> dates = Recurrence::Evaluate(m_context.dialogs, pattern, *start, count, *end);
    // With no result from Recurrence::Evaluate, the grid, the detail screen's list and the hidden
    // buttons all stay as they were.
    if (!dates)
        return;
    QTableWidget* grid = m_ui->vsFGReminderDate;
    // The grid is emptied first. Each date becomes one row of its short date, a comma and the
    // locale's day name.
    grid->setRowCount(0);
    for (const QDate& d : *dates) {
        grid->insertRow(grid->rowCount());
        grid->setItem(grid->rowCount() - 1, 0,
                      new QTableWidgetItem(shortDateText(d) + QStringLiteral(", ") + QLocale().dayName(d.dayOfWeek())));
    }
    // The dates reach the detail screen at once, but its date list is shown only after OK.
    m_details.setDateList(*dates);
    ShowResultControls(true);
}
