/*
 * Shows the tip-of-the-day dialog and decides when it appears. The dialog loads tips from the tips
 * file and shows a random one, or a fixed text when the file can't be loaded; Next picks another
 * at random and may repeat one. done() writes the startup checkbox to the APPLICATION table, -1
 * for on and 0 for off, only if the user clicked it. ShowStartupTip reads that value back and
 * opens the dialog.
 */
#include "frmTip.h"

#include "Tips.h"
#include "platform/AppContext.h"
#include "platform/Program.h"
#include "ui_frmTip.h"

#include <QRandomGenerator>

frmTip::frmTip(AppContext& context, bool showAtStartup, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmTip>()), m_context(context) {
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("Tip of the Day: ") + ProgramTitle());
    m_ui->chkLoadTipsAtStartup->setChecked(showAtStartup);
    // Any click marks the setting as changed, even one that toggles it back.
    connect(m_ui->chkLoadTipsAtStartup, &QCheckBox::clicked, this, [this] { m_tipsChanged = true; });
    connect(m_ui->cmdNextTip, &QPushButton::clicked, this, &frmTip::ShowRandomTip);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    if (const std::optional<QStringList> tips = Tips::LoadTips(context.paths.tipsFile())) {
        m_tips = *tips;
        ShowRandomTip();
    } else {
        m_ui->lblTipText->setText(Tips::missingFileText());
    }
}

frmTip::~frmTip() = default;

QString frmTip::tipText() const { return m_ui->lblTipText->text(); }

void frmTip::ShowRandomTip() {
    if (m_tips.isEmpty())
        return;
    m_ui->lblTipText->setText(m_tips.at(QRandomGenerator::global()->bounded(int(m_tips.size()))));
}

void frmTip::done(int result) {
    // The setting is written only when the user changed it.
    if (m_tipsChanged)
        m_context.AppDatabase->exec(QStringLiteral("UPDATE APPLICATION SET ShowAtStartup = ?"),
                                    {m_ui->chkLoadTipsAtStartup->isChecked() ? -1 : 0});
    QDialog::done(result);
}

void ShowStartupTip(AppContext& context, int startupMode, QWidget* parent) {
    const QVariant show = context.AppDatabase->scalar(QStringLiteral("SELECT ShowAtStartup FROM APPLICATION"));
    // A null result is reported and no tip is shown.
    if (show.isNull()) {
        context.dialogs.message({Dialogs::Icon::None, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, ProgramTitle(),
                                 QStringLiteral("Strange Error: Message 111")});
        return;
    }
    const bool showAtStartup = show.toInt() == -1;
    // Mode 2, used by the menu command, always shows the dialog; mode 1 shows it only when the
    // stored value is -1, and any other mode never does.
    if (startupMode != 2 && !(startupMode == 1 && showAtStartup))
        return;
    frmTip tip(context, showAtStartup, parent);
    tip.exec();
}
