#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CompareCopyDialog;
}
struct AppContext;

// Shows, account by account, how a copy a sync tool left beside the data
// file differs from it. The copy is opened read-only.
class CompareCopyDialog : public QDialog {
    Q_OBJECT
public:
    CompareCopyDialog(AppContext& context, const QStringList& copies, QWidget* parent = nullptr);
    ~CompareCopyDialog() override;

private:
    void showCopy(const QString& path);

    std::unique_ptr<Ui::CompareCopyDialog> m_ui;
    AppContext& m_context;
};
