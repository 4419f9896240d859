#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What a report reads from a grid as the user sees it. Row 0 is the header
// row and column 0 the row-header column; widths are in twips.
class Grid {
public:
    enum class Alignment {
        LeftTop, LeftCenter, LeftBottom,
        CenterTop, CenterCenter, CenterBottom,
        RightTop, RightCenter, RightBottom,
        General
    };
    enum class DataType { Other, Boolean, Date };

    struct Range {
        int topRow, leftCol, bottomRow, rightCol;
    };

    struct CellInfo {
        QString text;                       // as displayed
        // 0x00BBGGRR, the grid's own colour order; none or 0: no colour of its own.
        std::optional<std::uint32_t> backColor;
        std::optional<std::uint32_t> foreColor;
        QString fontName;
        bool bold = false;
        bool italic = false;
        bool underline = false;
    };

    virtual ~Grid() = default;

    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual int fixedRows() const = 0;
    virtual int fixedColumns() const = 0;
    virtual int width() const = 0;
    virtual QString fontName() const = 0;

    virtual int columnWidth(int col) const = 0;
    virtual bool columnHidden(int col) const = 0;
    virtual Alignment columnAlignment(int col) const = 0;
    virtual DataType columnDataType(int col) const = 0;
    // The column keyed by a field name; -1 when there is none.
    virtual int columnIndex(const QString& key) const = 0;

    virtual int rowHeight(int row) const = 0;
    virtual bool rowHidden(int row) const = 0;

    virtual Range mergedRange(int row, int col) const = 0;
    virtual CellInfo cell(int row, int col) const = 0;

    virtual bool outlineBar() const = 0;
    virtual int outlineColumn() const = 0;
    virtual bool isSubtotal(int row) const = 0;
    virtual int rowOutlineLevel(int row) const = 0;
};
