/*
 * Walks every child widget of a window and reports, one readable line each, controls that an
 * ancestor cuts off, grid columns too narrow for their text, and Alt+letter mnemonics that more
 * than one control takes. Both public functions skip widgets hidden in the window, other top-level
 * windows, and anything inside an inactive workspace subwindow, through behindActiveWindow. Widths
 * come from each widget's font metrics plus style margins, so results follow the current style and
 * font.
 */
#include "Visibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMainWindow>
#include <QMap>
#include <QMenuBar>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>

namespace {

// An empty label shows nothing to miss, so only labels with text count.
bool isControl(const QWidget* w) {
    if (auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QStatusBar*>(w);
}

QString nameOf(const QWidget* w) {
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

void columnsOf(const QAbstractItemView* view, QHeaderView* header, QStringList& found) {
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    // The column under the header's rightmost pixel is skipped, since its section can run past the
    // visible edge; when no section lies there this is -1 and no column is skipped.
    const int last = header->logicalIndexAt(header->width() - 1);
    // The margins Qt's own delegate and header keep around a text.
    const int cellPadding = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const int headerPadding = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int column = 0; column < model->columnCount(); ++column) {
        if (header->isSectionHidden(column) || column == last)
            continue;
        const int width = header->sectionSize(column);
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        if (header->fontMetrics().horizontalAdvance(title) + headerPadding > width)
            found << QStringLiteral("%1: the header \"%2\" is cut").arg(nameOf(view), title);
        // Only the first 60 rows are measured, and only the first cut cell of each column is
        // reported.
        for (int row = 0; row < std::min(model->rowCount(), 60); ++row) {
            const QString text = model->index(row, column).data().toString();
            if (view->fontMetrics().horizontalAdvance(text) + cellPadding > width) {
                found << QStringLiteral("%1: \"%2\" is cut in column \"%3\"").arg(nameOf(view), text, title);
                break;
            }
        }
    }
}

// Behind the active window of a workspace nothing can be seen.
bool behindActiveWindow(const QWidget* w) {
    // Climbs to the nearest subwindow; a subwindow outside any workspace counts as seen.
    for (const QWidget* outer = w; outer; outer = outer->parentWidget())
        if (auto* sub = qobject_cast<const QMdiSubWindow*>(outer))
            return sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub;
    return false;
}

} // namespace

QStringList outOfSight(QWidget* window) {
    QStringList found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || !isControl(w) || w->isWindow() || behindActiveWindow(w))
            continue;
        // The widget's rectangle in the window's coordinates, so every ancestor can be compared in
        // one frame.
        const QRect rect(w->mapTo(window, QPoint(0, 0)), w->size());
        for (QWidget* outer = w->parentWidget(); outer; outer = outer->parentWidget()) {
            // The window is not its own ancestor, so it cannot be mapped onto itself; its origin
            // is taken as 0,0.
            const QRect room(outer == window ? QPoint(0, 0) : outer->mapTo(window, QPoint(0, 0)), outer->size());
            // A one-pixel allowance: a button at -1,0 still counts as inside.
            if (!room.adjusted(-1, -1, 1, 1).contains(rect)) {
                found << QStringLiteral("%1 at %2,%3 %4×%5 lies outside %6")
                             .arg(nameOf(w))
                             .arg(rect.x())
                             .arg(rect.y())
                             .arg(rect.width())
                             .arg(rect.height())
                             .arg(nameOf(outer));
                // Only the innermost ancestor that cuts the widget is reported.
                break;
            }
            // Ancestors above the window are not checked.
            if (outer == window)
                break;
        }
        // Columns are checked even when the view itself was already reported as cut.
        if (auto* table = qobject_cast<QTableView*>(w))
            columnsOf(table, table->horizontalHeader(), found);
        else if (auto* tree = qobject_cast<QTreeView*>(w))
            columnsOf(tree, tree->header(), found);
    }
    return found;
}

QStringList mnemonicClashes(QWidget* window) {
    QMap<QChar, QStringList> byLetter;
    const auto take = [&byLetter](const QString& text, const QString& owner) {
        // The key code's low 16 bits become the letter, as Qt::Key_S (0x53) gives 'S'.
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty())
            byLetter[QChar(key[0].key() & 0xffff)] << owner;
    };
    // Menu bar titles count only for a main window, and only when visible and enabled.
    if (auto* main = qobject_cast<QMainWindow*>(window))
        for (QAction* menu : main->menuBar()->actions())
            if (menu->isVisible() && menu->isEnabled())
                take(menu->text(), QStringLiteral("menu ") + menu->text());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow() || behindActiveWindow(w) || !w->isEnabled())
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            take(button->text(), nameOf(w));
        else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            take(label->text(), nameOf(w));
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                take(tabs->tabText(i), QStringLiteral("tab ") + tabs->tabText(i));
    }
    QStringList clashes;
    // A letter owned by two or more entries is a clash; the map keeps the lines in letter order.
    for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it)
        if (it->size() > 1)
            clashes << QStringLiteral("Alt+%1: %2").arg(it.key(), it->join(QStringLiteral(", ")));
    return clashes;
}
