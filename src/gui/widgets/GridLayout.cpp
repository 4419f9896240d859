#include "GridLayout.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QSettings>
#include <QTableView>
#include <QTreeView>

namespace {

QString keyOf(const QAbstractItemView* grid, int column) {
    return QStringLiteral("columns/%1/%2").arg(grid->objectName()).arg(column);
}

// Whether the left button went down on the header and is not yet up: only
// then is a resize the user's drag. A button held elsewhere (on Make
// Projection, on a check box that reloads the grid) makes no drag.
class HeaderPress : public QObject {
public:
    using QObject::QObject;
    bool pressed = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
            pressed = event->type() == QEvent::MouseButtonPress &&
                      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        return false;
    }
};

// Widths the user drags are kept; those the program sets are not.
void rememberDrags(QAbstractItemView* grid, QHeaderView* header, const QString& settingsFile) {
    if (grid->property("remembersDrags").toBool())
        return;
    grid->setProperty("remembersDrags", true);
    auto* press = new HeaderPress(header);
    header->viewport()->installEventFilter(press);
    QObject::connect(header, &QHeaderView::sectionResized, grid, [grid, press, settingsFile](int column, int, int width) {
        if (press->pressed)
            QSettings(settingsFile, QSettings::IniFormat).setValue(keyOf(grid, column), width);
    });
}

} // namespace

void fitColumns(QAbstractItemView* grid, const QString& settingsFile) {
    QHeaderView* header = nullptr;
    if (auto* table = qobject_cast<QTableView*>(grid)) {
        QHeaderView* rows = table->verticalHeader();
        rows->setSectionResizeMode(QHeaderView::Fixed);
        rows->setDefaultSectionSize(table->fontMetrics().height() + 6);
        table->setSortingEnabled(false);
        table->resizeColumnsToContents();
        header = table->horizontalHeader();
    } else if (auto* tree = qobject_cast<QTreeView*>(grid)) {
        for (int column = 0; column < tree->model()->columnCount(); ++column)
            tree->resizeColumnToContents(column);
        header = tree->header();
    } else {
        return;
    }
    header->setStretchLastSection(true);
    const QSettings settings(settingsFile, QSettings::IniFormat);
    for (int column = 0; column + 1 < header->count(); ++column)
        if (const QVariant width = settings.value(keyOf(grid, column)); width.isValid())
            header->resizeSection(column, width.toInt());
    rememberDrags(grid, header, settingsFile);
}
