/*
 * Lets the user pick where a copy of the open data file goes, then makes the copy. The constructor
 * fills the drive list from the mounted volumes. It binds one file-system model that shows only
 * folders to the tree, and another that shows only .mdb files to the list, then starts in the home
 * folder. Picking a drive re-roots the tree. Clicking a folder goes through showFolder, which
 * records m_folder and re-roots the file list. Clicking a file fills the name box. save resolves
 * that name against m_folder and accepts the dialog only after a successful copy.
 */
#include "frmBackup.h"

#include "db/Maintenance.h"
#include "platform/AppContext.h"
#include "platform/Program.h"
#include "ui_frmBackup.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QStorageInfo>

frmBackup::frmBackup(AppContext& context, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmBackup>()), m_context(context),
      m_folders(new QFileSystemModel(this)), m_files(new QFileSystemModel(this)) {
    m_ui->setupUi(this);
    // Drives stand for the mounted volumes.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            m_ui->Drive1->addItem(volume.rootPath());
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folders->setRootPath(QStringLiteral("/"));
    m_ui->Dir1->setModel(m_folders);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        m_ui->Dir1->hideColumn(column);
    m_files->setFilter(QDir::Files);
    m_files->setNameFilters({QStringLiteral("*.mdb")});
    // With disabling turned off, names that fail the *.mdb filter are hidden instead of shown
    // greyed out.
    m_files->setNameFilterDisables(false);
    m_ui->File1->setModel(m_files);

    connect(m_ui->Drive1, &QComboBox::activated, this, [this] {
        m_ui->Dir1->setRootIndex(m_folders->index(m_ui->Drive1->currentText()));
    });
    connect(m_ui->Dir1, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        showFolder(m_folders->filePath(index));
    });
    connect(m_ui->File1, &QListView::clicked, this, [this](const QModelIndex& index) {
        // The clicked name is joined to m_folder, so a file picked from the list always carries
        // the current folder's path.
        m_ui->txtBackup->setText(QDir(m_folder).filePath(m_files->fileName(index)));
    });
    connect(m_ui->cmdSave, &QPushButton::clicked, this, &frmBackup::save);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    const QString home = context.paths.home();
    // findText gives -1 when the home volume's root is not in the list, which leaves the drive box
    // with nothing selected.
    m_ui->Drive1->setCurrentIndex(m_ui->Drive1->findText(QStorageInfo(home).rootPath()));
    m_ui->Dir1->setCurrentIndex(m_folders->index(home));
    showFolder(home);
}

frmBackup::~frmBackup() = default;

void frmBackup::showFolder(const QString& folder) {
    m_folder = folder;
    // setRootPath returns the folder's index, which becomes the list's root so it shows that
    // folder's files; the name box starts as the bare folder path.
    m_ui->File1->setRootIndex(m_files->setRootPath(folder));
    m_ui->txtBackup->setText(folder);
}

void frmBackup::save() {
    Dialogs& dialogs = m_context.dialogs;
    // The name is resolved against m_folder: an absolute result stays as it is, while a relative
    // one such as "copy.mdb" with m_folder "/home/u" becomes "/home/u/copy.mdb".
    const QString target =
        QFileInfo(QDir(m_folder), Maintenance::backupTarget(m_ui->txtBackup->text())).absoluteFilePath();
    const QString data = m_context.AppDatabase->path();
    // Canonical paths match the same file reached through symlinks or ".." segments; the plain
    // comparison catches an identical spelling.
    if (QFileInfo(target).canonicalFilePath() == QFileInfo(data).canonicalFilePath() || target == data) {
        dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, ProgramTitle(),
                         QStringLiteral("The destination file cannot be the same as database file name.\r\n"
                                        "Choose another file name")});
        return;
    }
    // The default answer is No, so anything but an explicit Yes leaves the existing file untouched
    // and the dialog open.
    if (QFileInfo::exists(target) &&
        dialogs.message({Dialogs::Icon::Question, Dialogs::Buttons::YesNo, Dialogs::Answer::No, ProgramTitle(),
                         QStringLiteral("The file: %1 already exist.\r\nDo you wish to overwrite it?").arg(target)}) !=
            Dialogs::Answer::Yes)
        return;
    try {
        Maintenance::BackupDataFile(*m_context.AppDatabase, target);
    } catch (const DbError&) {
        dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, ProgramTitle(),
                         QStringLiteral("The file name is not correct. Enter the correct file name.")});
        m_ui->txtBackup->setFocus();
        return;
    }
    dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok, ProgramTitle(),
                     QStringLiteral("The file has been successfully copied to: \r\n%1\r\nClosing the Application.")
                         .arg(target)});
    // Acceptance tells the caller that the copy exists; frmMDI::backup then ends the program.
    accept();
}
