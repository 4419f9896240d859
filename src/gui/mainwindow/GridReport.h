#pragma once

class QAbstractItemView;
class QString;
struct AppContext;

// Writes a grid as an HTML page under the title: to the file given, or to the
// home's tmp.html and then opened in the user's browser. A failure is shown.
void writeGridReport(const QAbstractItemView& grid, const QString& title, AppContext& context,
                     const QString& fileName);
