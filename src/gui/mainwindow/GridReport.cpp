#include "GridReport.h"

#include "core/exchange/HtmlReport.h"
#include "core/program/AppContext.h"
#include "core/program/Program.h"
#include "gui/widgets/ViewGrid.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

void writeGridReport(const QAbstractItemView& grid, const QString& title, AppContext& context,
                     const QString& fileName) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString file = fileName.isEmpty() ? context.paths.home() + QStringLiteral("/tmp.html") : fileName;
    try {
        HtmlReport::write(ViewGrid(&grid), file, title,
                          QLocale().toString(context.today(), QStringLiteral("MMM dd, yyyy")));
        if (fileName.isEmpty() && !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            context.dialogs.message({Dialogs::Icon::Information, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                     programTitle(),
                                     QStringLiteral("The report is in %1; no program to show it could be started.")
                                         .arg(file)});
    } catch (const ExportError& error) {
        context.dialogs.message({Dialogs::Icon::None, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                 QString::number(error.number()), QStringLiteral("DoHTMLReport: ") + error.text()});
    }
    QApplication::restoreOverrideCursor();
}
