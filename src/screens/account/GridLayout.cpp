/*
 * Sizes a table's or tree's columns to their contents and stretches the last one to fill the rest.
 */
#include "GridLayout.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

void fitColumns(QAbstractItemView* grid) {
    if (auto* table = qobject_cast<QTableView*>(grid)) {
        QHeaderView* rows = table->verticalHeader();
        rows->setSectionResizeMode(QHeaderView::Fixed);
        // Table rows get a fixed height of one text line plus 6 pixels.
        rows->setDefaultSectionSize(table->fontMetrics().height() + 6);
        table->horizontalHeader()->setStretchLastSection(true);
        // Sorting stays off, so rows keep the model's order.
        table->setSortingEnabled(false);
        table->resizeColumnsToContents();
    } else if (auto* tree = qobject_cast<QTreeView*>(grid)) {
        tree->header()->setStretchLastSection(true);
        for (int column = 0; column < tree->model()->columnCount(); ++column)
            tree->resizeColumnToContents(column);
    }
}
