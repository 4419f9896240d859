#pragma once

#include "core/exchange/Grid.h"

#include <QModelIndex>

#include <vector>

class QAbstractItemView;

// A table or tree view as the report reads it: the header row is fixed row 0,
// the row headers fixed column 0, a tree's rows in the order shown.
class ViewGrid : public Grid {
public:
    explicit ViewGrid(const QAbstractItemView* view);

    int rowCount() const override { return int(m_rows.size()) + 1; }
    int columnCount() const override;
    int fixedRows() const override { return 1; }
    int fixedColumns() const override { return 1; }
    int width() const override;
    QString fontName() const override;
    int columnWidth(int col) const override;
    bool columnHidden(int col) const override;
    Alignment columnAlignment(int) const override { return Alignment::General; }
    DataType columnDataType(int col) const override;
    int columnIndex(const QString& key) const override;
    int rowHeight(int row) const override;
    bool rowHidden(int row) const override;
    Range mergedRange(int row, int col) const override { return {row, col, row, col}; }
    CellInfo cell(int row, int col) const override;
    bool outlineBar() const override { return false; }
    int outlineColumn() const override { return 0; }
    bool isSubtotal(int) const override { return false; }
    int rowOutlineLevel(int) const override { return 0; }

private:
    void collect(const QModelIndex& parent, bool hidden);

    const QAbstractItemView* m_view;
    struct Row {
        QModelIndex index;
        bool hidden;
    };
    std::vector<Row> m_rows;
};
