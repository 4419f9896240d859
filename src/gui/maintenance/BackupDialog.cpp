/*
 * Lets the user pick a folder and file name and copies the open database there. A volume box, a
 * folder tree and a list of the chosen folder's .mdb files fill the name box. Save resolves that
 * name against the current folder and checks it. It then asks before overwriting and calls
 * Maintenance::backupDataFile, closing the dialog only on success.
 */
#include "BackupDialog.h"

#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "core/storage/Maintenance.h"
#include "ui_BackupDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QStorageInfo>

BackupDialog::BackupDialog(AppContext& context, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::BackupDialog>()), m_context(context),
      m_folders(new QFileSystemModel(this)), m_files(new QFileSystemModel(this)) {
    m_ui->setupUi(this);
    // Drives stand for the mounted volumes.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            m_ui->driveBox->addItem(volume.rootPath());
    // The tree shows folders only, and only its name column.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folders->setRootPath(QStringLiteral("/"));
    m_ui->folderTree->setModel(m_folders);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        m_ui->folderTree->hideColumn(column);
    m_files->setFilter(QDir::Files);
    m_files->setNameFilters({QStringLiteral("*.mdb")});
    // Files that do not match *.mdb are hidden rather than greyed out.
    m_files->setNameFilterDisables(false);
    m_ui->fileList->setModel(m_files);

    connect(m_ui->driveBox, &QComboBox::activated, this, [this] {
        m_ui->folderTree->setRootIndex(m_folders->index(m_ui->driveBox->currentText()));
    });
    connect(m_ui->folderTree, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        showFolder(m_folders->filePath(index));
    });
    connect(m_ui->fileList, &QListView::clicked, this, [this](const QModelIndex& index) {
        // Picking a file puts its full path in the name box, joined with the folder shown last.
        m_ui->backupEdit->setText(QDir(m_folder).filePath(m_files->fileName(index)));
    });
    connect(m_ui->saveButton, &QPushButton::clicked, this, &BackupDialog::save);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    const QString home = context.paths.home();
    // The dialog opens on the program's home folder, with the volume that holds it selected in the
    // drive box.
    m_ui->driveBox->setCurrentIndex(m_ui->driveBox->findText(QStorageInfo(home).rootPath()));
    m_ui->folderTree->setCurrentIndex(m_folders->index(home));
    showFolder(home);
}

BackupDialog::~BackupDialog() = default;

void BackupDialog::showFolder(const QString& folder) {
    m_folder = folder;
    m_ui->fileList->setRootIndex(m_files->setRootPath(folder));
    // Choosing a folder replaces the name box with the bare folder path, so a file name must be
    // typed or picked after it.
    m_ui->backupEdit->setText(folder);
}

void BackupDialog::save() {
    Dialogs& dialogs = m_context.dialogs;
    // A relative name is taken inside the folder shown last; an absolute one stands as given.
    const QString target =
        QFileInfo(QDir(m_folder), Maintenance::backupTarget(m_ui->backupEdit->text())).absoluteFilePath();
    const QString data = m_context.database->path();
    // Comparing canonical paths catches the database reached through links; the plain comparison
    // covers a target that does not exist yet, whose canonical path is empty.
    if (QFileInfo(target).canonicalFilePath() == QFileInfo(data).canonicalFilePath() || target == data) {
        dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                         QStringLiteral("The destination file cannot be the same as database file name.\r\n"
                                        "Choose another file name")});
        return;
    }
    if (const QString refusal = m_context.paths.refusalToWrite(target); !refusal.isEmpty()) {
        dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                         QStringLiteral("The backup cannot be written to %1: %2.").arg(target, refusal)});
        return;
    }
    // Any answer but Yes keeps the existing file and leaves the dialog open.
    if (QFileInfo::exists(target) &&
        dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No, programTitle(),
                         QStringLiteral("The file %1 already exists.\r\nDo you want to overwrite it?").arg(target)}) !=
            Dialogs::Answer::Yes)
        return;
    try {
        Maintenance::backupDataFile(*m_context.database, target);
    } catch (const DbError& error) {
        m_context.log.logError(QStringLiteral("Backup"), 0, error.code(), error.text());
        dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                         QStringLiteral("The backup was not made. %1\nChoose another folder or file name, or make "
                                        "room on the disk.")
                             .arg(error.text())});
        m_ui->backupEdit->setFocus();
        return;
    }
    dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, programTitle(),
                     QStringLiteral("The file has been successfully copied to: \r\n%1\r\nClosing the Application.")
                         .arg(target)});
    accept();
}
