#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class ProjectionTab;
}
class QStandardItemModel;

// The projection tab: where the account is heading.
class ProjectionTab : public QWidget {
    Q_OBJECT
public:
    explicit ProjectionTab(QWidget* parent = nullptr);
    ~ProjectionTab() override;

private:
    std::unique_ptr<Ui::ProjectionTab> m_ui;
    QStandardItemModel* m_model;
};
