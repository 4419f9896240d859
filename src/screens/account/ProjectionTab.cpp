#include "ProjectionTab.h"

#include "ui_ProjectionTab.h"

#include <QStandardItemModel>

ProjectionTab::ProjectionTab(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::ProjectionTab>()), m_model(new QStandardItemModel(this)) {
    m_ui->setupUi(this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Total Investment"),
                                        QStringLiteral("Total Gain"), QStringLiteral("Balance"),
                                        QStringLiteral("Tax")});
    m_ui->VSFGProj->setModel(m_model);
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_ui->VSFGProj->setColumnWidth(column, 100);
}

ProjectionTab::~ProjectionTab() = default;
