#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frmBackup;
}
class QFileSystemModel;
struct AppContext;

// Picks a file and copies the data file there; accepted once the copy is made.
class frmBackup : public QDialog {
    Q_OBJECT
public:
    explicit frmBackup(AppContext& context, QWidget* parent = nullptr);
    ~frmBackup() override;

    void save();

private:
    void showFolder(const QString& folder);

    std::unique_ptr<Ui::frmBackup> m_ui;
    AppContext& m_context;
    QFileSystemModel* m_folders;
    QFileSystemModel* m_files;
    QString m_folder;
};
