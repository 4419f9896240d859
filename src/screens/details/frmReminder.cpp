/*
 * Shows one clsRmndr::Reminder in a dialog and reports which close button ended it, together with
 * the state of the completion check box. ask builds, places and runs the dialog in one call.
 */
#include "frmReminder.h"

#include "ui_frmReminder.h"

frmReminder::frmReminder(const clsRmndr::Reminder& reminder, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmReminder>()) {
    m_ui->setupUi(this);
    if (parent)
        setWindowIcon(parent->windowIcon());
    // The title, date label and name label extend the texts set in the designer, not replace them.
    setWindowTitle(windowTitle() + reminder.accountName);
    // With no date, the date label gets only a trailing space added after its own text.
    const QString date =
        reminder.date ? QLocale().toString(*reminder.date, QStringLiteral("MMM. dd, yyyy - dddd")) : QString();
    m_ui->lblDT->setText(m_ui->lblDT->text() + QLatin1Char(' ') + date);
    m_ui->lblReminder->setText(QStringLiteral("Reminder: %1").arg(reminder.number));
    m_ui->lblAcctDtlNm->setText(reminder.itemName + QLatin1Char(' ') + m_ui->lblAcctDtlNm->text());
    m_ui->lblAcctDtlDsc->setText(reminder.description);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, [this] {
        m_closed = clsRmndr::Closed::Close;
        accept();
    });
    connect(m_ui->cmdCloseAll, &QPushButton::clicked, this, [this] {
        m_closed = clsRmndr::Closed::CloseAll;
        accept();
    });
}

frmReminder::~frmReminder() = default;

// m_closed stays TitleBar unless Close or Close All was pressed.
clsRmndr::Answer frmReminder::answer() const { return {m_closed, m_ui->chk_Cmplte->isChecked()}; }

clsRmndr::Answer frmReminder::ask(const clsRmndr::Reminder& reminder, QWidget* parent) {
    frmReminder window(reminder, parent);
    if (parent) {
        window.adjustSize();
        // Centred horizontally over the parent, keeping its own y: with the parent at x 100 and
        // 800 wide and the dialog 400 wide, the dialog goes to x 300.
        window.move(parent->x() + (parent->width() - window.width()) / 2, window.y());
    }
    window.exec();
    return window.answer();
}
