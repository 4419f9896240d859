#include "frmMDI.h"

#include "platform/AppContext.h"
#include "ui_frmMDI.h"

frmMDI::frmMDI(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::frmMDI>()), m_context(context) {
    m_ui->setupUi(this);
    connect(m_ui->mnuDltCrrntAccnt, &QAction::triggered, this, &QWidget::close);
}

frmMDI::~frmMDI() = default;

void frmMDI::setSecurityCaption(const QString& caption) { m_ui->mnuSecurity->setText(caption); }
