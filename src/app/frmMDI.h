#pragma once

#include <QMainWindow>

#include <memory>

namespace Ui {
class frmMDI;
}
struct AppContext;

// The main window: menu bar, the open screen and the program-wide commands.
class frmMDI : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMDI(AppContext& context, QWidget* parent = nullptr);
    ~frmMDI() override;

    void setSecurityCaption(const QString& caption);

private:
    std::unique_ptr<Ui::frmMDI> m_ui;
    AppContext& m_context;
};
