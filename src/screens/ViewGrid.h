#pragma once

#include "platform/Grid.h"

#include <QModelIndex>

#include <vector>

class QAbstractItemView;

// A table or tree view as the report reads it: the header row is fixed row 0,
// the row headers fixed column 0, a tree's rows in the order shown.
class ViewGrid : public Grid {
public:
    explicit ViewGrid(const QAbstractItemView* view);

    int Rows() const override { return int(m_rows.size()) + 1; }
    int Cols() const override;
    int FixedRows() const override { return 1; }
    int FixedCols() const override { return 1; }
    int Width() const override;
    QString FontName() const override;
    int ColWidth(int col) const override;
    bool ColHidden(int col) const override;
    Alignment ColAlignment(int) const override { return Alignment::General; }
    DataType ColDataType(int col) const override;
    int ColIndex(const QString& key) const override;
    int RowHeight(int row) const override;
    bool RowHidden(int row) const override;
    Range GetMergedRange(int row, int col) const override { return {row, col, row, col}; }
    CellInfo Cell(int row, int col) const override;
    bool OutlineBar() const override { return false; }
    int OutlineCol() const override { return 0; }
    bool IsSubtotal(int) const override { return false; }
    int RowOutlineLevel(int) const override { return 0; }

private:
    void collect(const QModelIndex& parent, bool hidden);

    const QAbstractItemView* m_view;
    struct Row {
        QModelIndex index;
        bool hidden;
    };
    std::vector<Row> m_rows;
};
