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

    virtual int Rows() const = 0;
    virtual int Cols() const = 0;
    virtual int FixedRows() const = 0;
    virtual int FixedCols() const = 0;
    virtual int Width() const = 0;
    virtual QString FontName() const = 0;

    virtual int ColWidth(int col) const = 0;
    virtual bool ColHidden(int col) const = 0;
    virtual Alignment ColAlignment(int col) const = 0;
    virtual DataType ColDataType(int col) const = 0;
    // The column keyed by a field name; -1 when there is none.
    virtual int ColIndex(const QString& key) const = 0;

    virtual int RowHeight(int row) const = 0;
    virtual bool RowHidden(int row) const = 0;

    virtual Range GetMergedRange(int row, int col) const = 0;
    virtual CellInfo Cell(int row, int col) const = 0;

    virtual bool OutlineBar() const = 0;
    virtual int OutlineCol() const = 0;
    virtual bool IsSubtotal(int row) const = 0;
    virtual int RowOutlineLevel(int row) const = 0;
};
