/*
 * Shows the stored lead time in days in a box that stays locked until Edit is pressed, then lets
 * the user type digits and store them. The constructor reads the value through LeadTime, wires the
 * three buttons and starts in viewing mode. setEditing switches the controls between the two
 * modes. save stores through LeadTime and goes back to viewing only when the store succeeds. The
 * event filter drops other printable keys with a beep.
 */
#include "frmSetReminder.h"

#include "clsRmndr.h"
#include "platform/AppContext.h"
#include "platform/Program.h"
#include "screens/EditingLook.h"
#include "ui_frmSetReminder.h"

#include <QApplication>
#include <QKeyEvent>

frmSetReminder::frmSetReminder(AppContext& context, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmSetReminder>()), m_context(context) {
    m_ui->setupUi(this);
    m_ui->txtReminder->setText(QString::number(LeadTime::Read(*context.AppDatabase)));
    // Sends the box's key presses through eventFilter below before the box sees them.
    m_ui->txtReminder->installEventFilter(this);
    connect(m_ui->cmdEdit, &QPushButton::clicked, this, [this] { setEditing(true); });
    connect(m_ui->cmdSave, &QPushButton::clicked, this, &frmSetReminder::save);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Opens in viewing mode: the box is locked and only Edit is enabled.
    setEditing(false);
}

frmSetReminder::~frmSetReminder() = default;

// Sets every control for one mode. The default button becomes Save while editing and Edit while
// viewing, so Enter presses the one in use, and the box takes focus only when editing starts.
void frmSetReminder::setEditing(bool on) {
    unlockBox(m_ui->txtReminder, on);
    m_ui->fmReminder->setTitle(on ? QStringLiteral("Edit Number of Days here:") : QString());
    m_ui->cmdEdit->setEnabled(!on);
    m_ui->cmdSave->setEnabled(on);
    m_ui->cmdCancel->setEnabled(on);
    emphasize(m_ui->lblReminder, on);
    emphasize(m_ui->fmReminder, on);
    (on ? m_ui->cmdSave : m_ui->cmdEdit)->setDefault(true);
    if (on)
        m_ui->txtReminder->setFocus();
}

void frmSetReminder::save() {
    if (LeadTime::Store(*m_context.AppDatabase, m_ui->txtReminder->text())) {
        setEditing(false);
        return;
    }
    // A refused value keeps the dialog in editing mode. The message text comes from
    // LeadTime::Refusal, and the box text is selected so the next keys replace it.
    m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, ProgramTitle(),
                               LeadTime::Refusal});
    m_ui->txtReminder->selectAll();
    m_ui->txtReminder->setFocus();
}

bool frmSetReminder::eventFilter(QObject* watched, QEvent* event) {
    // Digits and Backspace only.
    if (watched == m_ui->txtReminder && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Blocks a single printable character that is not a digit, for example 'a' or '-'.
        // Backspace (character 8) and keys whose text is empty or not printable, such as the
        // arrows, reach the box. Returning true swallows the key.
        if (text.size() == 1 && (text.at(0).isPrint() || text.at(0) == QChar(8)) && !text.at(0).isDigit() &&
            text.at(0) != QChar(8)) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
