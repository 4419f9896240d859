#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class BackupDialog;
}
class QFileSystemModel;
struct AppContext;

// Picks a file and copies the data file there; accepted once the copy is made.
class BackupDialog : public QDialog {
    Q_OBJECT
public:
    explicit BackupDialog(AppContext& context, QWidget* parent = nullptr);
    ~BackupDialog() override;

    void save();

private:
    void showFolder(const QString& folder);

    std::unique_ptr<Ui::BackupDialog> m_ui;
    AppContext& m_context;
    QFileSystemModel* m_folders;
    QFileSystemModel* m_files;
    QString m_folder;
};
