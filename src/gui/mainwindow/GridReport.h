#pragma once

#include "ScreenInView.h"

class QAbstractItemView;
class QString;
class QWidget;
struct AppContext;

// Writes a grid as an HTML page under the target's title, to the file given.
// A failure is shown; returns whether the page was written.
bool writeGridReport(const QAbstractItemView& grid, const ScreenInView::ReportTarget& target, AppContext& context,
                     const QString& fileName);
// Where the user wants the report, proposed in their documents folder under
// the account, the view and the date; empty when they cancel.
QString chooseReportFile(QWidget* parent, const ScreenInView::ReportTarget& target, const AppContext& context);
