/*
 * Turns the grid a screen shows into an HTML report file. chooseReportFile asks where to save it,
 * proposing a name built from the target's account, view and today's date inside the user's
 * documents folder. writeGridReport writes the page under the target's title and a date line. An
 * ExportError during the write is logged and shown here instead of being passed on, so callers
 * only see the returned flag.
 */
#include "GridReport.h"

#include "core/exchange/HtmlReport.h"
#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "gui/widgets/DesktopOpen.h"
#include "gui/widgets/ViewGrid.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

bool writeGridReport(const QAbstractItemView& grid, const ScreenInView::ReportTarget& target, AppContext& context,
                     const QString& fileName) {
    // The wait cursor set here is restored below both after a successful write and after a caught
    // ExportError.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool written = false;
    try {
        // The date line uses the user's locale with a short month name, a two-digit day and a
        // four-digit year.
        written = HtmlReport::write(ViewGrid(&grid), fileName, target.title,
                                    QLocale().toString(context.today(), QStringLiteral("MMM dd, yyyy")));
    } catch (const ExportError& error) {
        context.log.logError(QStringLiteral("HtmlReport"), 0, error.number(), fileName + QStringLiteral(": ") + error.text());
        context.dialogs.message({Dialogs::Icon::Exclamation, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                 programTitle(),
                                 QStringLiteral("The report was not written to %1: %2. Choose another folder, "
                                                "or make room on the disk.")
                                     .arg(QDir::toNativeSeparators(fileName), error.text())});
    }
    QApplication::restoreOverrideCursor();
    return written;
}

QString chooseReportFile(QWidget* parent, const ScreenInView::ReportTarget& target, const AppContext& context) {
    return QFileDialog::getSaveFileName(
        parent, QStringLiteral("Save Report"),
        QDir(userFolder(QStandardPaths::DocumentsLocation)).filePath(HtmlReport::suggestedFileName(target.account, target.view, context.today())),
        QStringLiteral("HTML page (*.html)"));
}
