#include "GridLayout.h"

#include <QHeaderView>
#include <QTableView>

void layoutGrid(QTableView* grid, const QList<int>& twips) {
    QHeaderView* rows = grid->verticalHeader();
    rows->setFixedWidth(300 / TwipsPerPixel);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    for (int column = 0; column < twips.size(); ++column)
        grid->setColumnWidth(column, twips[column] / TwipsPerPixel);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSortingEnabled(false);
}
