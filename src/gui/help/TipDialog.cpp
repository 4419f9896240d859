/*
 * Shows a random tip with a show-at-startup box, and writes that box to the APPLICATION table only
 * when the user changed it. showTipOfTheDay reads the stored setting first and decides from the
 * start-up mode whether to open the dialog at all.
 */
#include "TipDialog.h"

#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "core/program/Tips.h"
#include "ui_TipDialog.h"

#include <QRandomGenerator>

TipDialog::TipDialog(AppContext& context, bool showAtStartup, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TipDialog>()), m_context(context) {
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("Tip of the Day: ") + programTitle());
    m_ui->showAtStartupCheck->setChecked(showAtStartup);
    // clicked fires only on user action, so the setChecked above does not count as a change.
    connect(m_ui->showAtStartupCheck, &QCheckBox::clicked, this, [this] { m_tipsChanged = true; });
    connect(m_ui->nextTipButton, &QPushButton::clicked, this, &TipDialog::showRandomTip);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QDialog::accept);
    m_tips = Tips::all();
    showRandomTip();
}

TipDialog::~TipDialog() = default;

QString TipDialog::tipText() const { return m_ui->tipLabel->text(); }

void TipDialog::showRandomTip() {
    if (m_tips.isEmpty())
        return;
    m_ui->tipLabel->setText(m_tips.at(QRandomGenerator::global()->bounded(int(m_tips.size()))));
}

// done runs for Close, Escape and the title bar alike, so each way out saves the setting; checked
// is stored as -1 and unchecked as 0.
void TipDialog::done(int result) {
    // The setting is written only when the user changed it.
    if (m_tipsChanged)
        m_context.database->exec(QStringLiteral("UPDATE APPLICATION SET ShowAtStartup = ?"),
                                    {m_ui->showAtStartupCheck->isChecked() ? -1 : 0});
    QDialog::done(result);
}

void showTipOfTheDay(AppContext& context, int startupMode, QWidget* parent) {
    const QVariant show = context.database->scalar(QStringLiteral("SELECT ShowAtStartup FROM APPLICATION"));
    if (show.isNull()) {
        context.dialogs.message({Dialogs::Icon::None, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                                 QStringLiteral("Strange Error: Message 111")});
        return;
    }
    const bool showAtStartup = show.toInt() == -1;
    // Mode 2 always shows the tip; mode 1 shows it only when the stored value is -1; any other
    // mode shows nothing.
    if (startupMode != 2 && !(startupMode == 1 && showAtStartup))
        return;
    TipDialog tip(context, showAtStartup, parent);
    tip.exec();
}
