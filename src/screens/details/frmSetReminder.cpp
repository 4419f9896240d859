#include "frmSetReminder.h"

#include "clsRmndr.h"
#include "platform/AppContext.h"
#include "platform/Program.h"
#include "ui_frmSetReminder.h"

#include <QApplication>
#include <QKeyEvent>

frmSetReminder::frmSetReminder(AppContext& context, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmSetReminder>()), m_context(context) {
    m_ui->setupUi(this);
    m_ui->txtReminder->setText(QString::number(LeadTime::Read(*context.AppDatabase)));
    m_ui->txtReminder->installEventFilter(this);
    connect(m_ui->cmdEdit, &QPushButton::clicked, this, [this] { setEditing(true); });
    connect(m_ui->cmdSave, &QPushButton::clicked, this, &frmSetReminder::save);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    setEditing(false);
}

frmSetReminder::~frmSetReminder() = default;

void frmSetReminder::setEditing(bool on) {
    m_ui->txtReminder->setReadOnly(!on);
    m_ui->txtReminder->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    QPalette palette = m_ui->txtReminder->palette();
    palette.setColor(QPalette::Base, on ? QPalette().color(QPalette::Base) : QPalette().color(QPalette::Button));
    m_ui->txtReminder->setPalette(palette);
    m_ui->fmReminder->setTitle(on ? QStringLiteral("Edit Number of Days here:") : QString());
    m_ui->cmdEdit->setEnabled(!on);
    m_ui->cmdSave->setEnabled(on);
    m_ui->cmdCancel->setEnabled(on);
    QFont bold = m_ui->lblReminder->font();
    bold.setBold(on);
    m_ui->lblReminder->setFont(bold);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->lblReminder), static_cast<QWidget*>(m_ui->fmReminder)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, on ? QColor(0, 0, 192) : QPalette().color(QPalette::WindowText));
        w->setPalette(p);
    }
    (on ? m_ui->cmdSave : m_ui->cmdEdit)->setDefault(true);
    if (on)
        m_ui->txtReminder->setFocus();
}

void frmSetReminder::save() {
    if (LeadTime::Store(*m_context.AppDatabase, m_ui->txtReminder->text())) {
        setEditing(false);
        return;
    }
    m_context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, ProgramTitle(),
                               LeadTime::Refusal});
    m_ui->txtReminder->selectAll();
    m_ui->txtReminder->setFocus();
}

bool frmSetReminder::eventFilter(QObject* watched, QEvent* event) {
    // Digits and Backspace only.
    if (watched == m_ui->txtReminder && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && (text.at(0).isPrint() || text.at(0) == QChar(8)) && !text.at(0).isDigit() &&
            text.at(0) != QChar(8)) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
