/*
 * Shows one due reminder with its account, date, number, item name and description. It reports how
 * it was closed and whether the completed box was checked. The labels keep their designed text,
 * with the reminder's values added before or after it.
 */
#include "ReminderDialog.h"

#include "ui_ReminderDialog.h"

ReminderDialog::ReminderDialog(const ReminderScan::Reminder& reminder, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReminderDialog>()) {
    m_ui->setupUi(this);
    if (parent)
        setWindowIcon(parent->windowIcon());
    setWindowTitle(windowTitle() + reminder.accountName);
    // A reminder without a date leaves the label's own text followed by a trailing space.
    const QString date =
        reminder.date ? QLocale().toString(*reminder.date, QStringLiteral("MMM. dd, yyyy - dddd")) : QString();
    m_ui->dateLabel->setText(m_ui->dateLabel->text() + QLatin1Char(' ') + date);
    m_ui->reminderLabel->setText(QStringLiteral("Reminder: %1").arg(reminder.number));
    m_ui->itemNameLabel->setText(reminder.itemName + QLatin1Char(' ') + m_ui->itemNameLabel->text());
    m_ui->descriptionLabel->setText(reminder.description);
    connect(m_ui->closeButton, &QPushButton::clicked, this, [this] {
        m_closed = ReminderScan::Closed::Close;
        accept();
    });
    connect(m_ui->closeAllButton, &QPushButton::clicked, this, [this] {
        m_closed = ReminderScan::Closed::CloseAll;
        accept();
    });
}

ReminderDialog::~ReminderDialog() = default;

ReminderScan::Answer ReminderDialog::answer() const { return {m_closed, m_ui->completedCheck->isChecked()}; }

ReminderScan::Answer ReminderDialog::ask(const ReminderScan::Reminder& reminder, QWidget* parent) {
    ReminderDialog window(reminder, parent);
    if (parent) {
        // Sizing first makes width() final, so the dialog is centred across the parent while
        // keeping its own vertical position.
        window.adjustSize();
        window.move(parent->x() + (parent->width() - window.width()) / 2, window.y());
    }
    window.exec();
    return window.answer();
}
