#include "GridReport.h"

#include "core/exchange/HtmlReport.h"
#include "core/program/AppContext.h"
#include "gui/widgets/DesktopOpen.h"
#include "gui/widgets/ViewGrid.h"

#include <QApplication>

void writeGridReport(const QAbstractItemView& grid, const QString& title, AppContext& context,
                     const QString& fileName) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString file = fileName.isEmpty() ? context.paths.home() + QStringLiteral("/tmp.html") : fileName;
    try {
        HtmlReport::write(ViewGrid(&grid), file, title,
                          QLocale().toString(context.today(), QStringLiteral("MMM dd, yyyy")));
        if (fileName.isEmpty())
            openOrSayWhere(context.dialogs, file, QStringLiteral("The report"));
    } catch (const ExportError& error) {
        context.dialogs.message({Dialogs::Icon::None, Dialogs::Buttons::Ok, Dialogs::Answer::Ok,
                                 QString::number(error.number()), QStringLiteral("DoHTMLReport: ") + error.text()});
    }
    QApplication::restoreOverrideCursor();
}
