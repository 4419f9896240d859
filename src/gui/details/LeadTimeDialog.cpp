/*
 * Shows and changes how many days ahead the start-up reminders look, kept in the database through
 * LeadTime. The box opens read-only with the stored value. Edit unlocks it, and Save hands its
 * text to LeadTime::store, locking the box again only when that call succeeds. A key filter on the
 * box keeps non-digit characters out while typing.
 */
#include "LeadTimeDialog.h"

#include "core/details/ReminderScan.h"
#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "gui/widgets/EditingLook.h"
#include "ui_LeadTimeDialog.h"

#include <QApplication>
#include <QKeyEvent>

LeadTimeDialog::LeadTimeDialog(AppContext& context, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::LeadTimeDialog>()), m_context(context) {
    m_ui->setupUi(this);
    m_ui->leadTimeEdit->setText(QString::number(LeadTime::read(*context.database)));
    // The filter below sees the box's key presses before the box does.
    m_ui->leadTimeEdit->installEventFilter(this);
    connect(m_ui->editButton, &QPushButton::clicked, this, [this] { setEditing(true); });
    connect(m_ui->saveButton, &QPushButton::clicked, this, &LeadTimeDialog::save);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    setEditing(false);
}

LeadTimeDialog::~LeadTimeDialog() = default;

void LeadTimeDialog::setEditing(bool on) {
    unlockBox(m_ui->leadTimeEdit, on);
    m_ui->leadTimeGroup->setTitle(on ? QStringLiteral("Edit Number of Days here:") : QString());
    m_ui->editButton->setEnabled(!on);
    m_ui->saveButton->setEnabled(on);
    m_ui->cancelButton->setEnabled(on);
    emphasize(m_ui->reminderLabel, on);
    emphasize(m_ui->leadTimeGroup, on);
    (on ? m_ui->saveButton : m_ui->editButton)->setDefault(true);
    if (on)
        m_ui->leadTimeEdit->setFocus();
}

void LeadTimeDialog::save() {
    if (LeadTime::store(*m_context.database, m_ui->leadTimeEdit->text())) {
        setEditing(false);
        return;
    }
    // On refusal the box stays unlocked, and its text is selected so the next digit typed replaces
    // it.
    m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                               LeadTime::Refusal});
    m_ui->leadTimeEdit->selectAll();
    m_ui->leadTimeEdit->setFocus();
}

bool LeadTimeDialog::eventFilter(QObject* watched, QEvent* event) {
    // Digits and Backspace only.
    if (watched == m_ui->leadTimeEdit && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // A single printable character that is not a digit is beeped at and swallowed; Backspace,
        // and keys whose text is empty or a control character, reach the box.
        if (text.size() == 1 && (text.at(0).isPrint() || text.at(0) == QChar(8)) && !text.at(0).isDigit() &&
            text.at(0) != QChar(8)) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
