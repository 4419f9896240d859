/*
 * Opens the file dialogs for importing and exporting entries. Both start in the user's home
 * folder, and each returns the chosen path, or an empty string when cancelled.
 */
#include "EntryFiles.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QString chooseFileToImport(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Import Entries"), QDir::homePath(),
                                        QStringLiteral("CSV files (*.csv *.txt);;All files (*)"));
}

QString chooseFileToExport(QWidget* parent, const QString& accountName) {
    const QString csv = QStringLiteral("CSV (*.csv)");
    QString format = csv;
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Export Entries"),
                                                QDir(QDir::homePath()).filePath(accountName + QStringLiteral(".csv")),
                                                csv + QStringLiteral(";;Plain-text accounting journal (*.journal)"), &format);
    if (path.isEmpty())
        return path;
    // The dialog writes the chosen filter into format. A name without a suffix then gets .csv or
    // .journal to match it, so "savings" with the journal filter becomes "savings.journal". A name
    // with any suffix keeps it.
    const QString suffix = format == csv ? QStringLiteral(".csv") : QStringLiteral(".journal");
    if (QFileInfo(path).suffix().isEmpty())
        path += suffix;
    return path;
}
