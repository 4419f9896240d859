/*
 * Presents a table or tree view as a Grid for reports. Grid row 0 holds the column headers and
 * grid column 0 the row headers, so each grid index is one past the model's. The constructor
 * collects the rows once, depth first through a tree, and later calls read sizes from the live
 * view in twips, 15 per pixel.
 */
#include "ViewGrid.h"

#include "ThemeColours.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

namespace {

constexpr int Twips = 15;

// Packs a colour as 0x00BBGGRR, with red in the low byte.
std::uint32_t bgr(const QColor& c) { return std::uint32_t(c.blue()) << 16 | std::uint32_t(c.green()) << 8 | c.red(); }

const QHeaderView* columnsHeader(const QAbstractItemView* view) {
    if (auto* table = qobject_cast<const QTableView*>(view))
        return table->horizontalHeader();
    return static_cast<const QTreeView*>(view)->header();
}

} // namespace

ViewGrid::ViewGrid(const QAbstractItemView* view) : m_view(view) { collect(view->rootIndex(), false); }

// A row is hidden when its parent is, when the view hides it, or, for children, when their parent
// is collapsed. Hidden rows stay in the list, so grid rows keep their positions.
void ViewGrid::collect(const QModelIndex& parent, bool hidden) {
    const QAbstractItemModel* model = m_view->model();
    const auto* tree = qobject_cast<const QTreeView*>(m_view);
    const auto* table = qobject_cast<const QTableView*>(m_view);
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex index = model->index(r, 0, parent);
        const bool rowHidden = hidden || (table && table->isRowHidden(r)) || (tree && tree->isRowHidden(r, parent));
        m_rows.push_back({index, rowHidden});
        if (tree)
            collect(index, rowHidden || !tree->isExpanded(index));
    }
}

// One more than the model's columns, for the row-header column.
int ViewGrid::columnCount() const { return m_view->model()->columnCount(m_view->rootIndex()) + 1; }

int ViewGrid::width() const { return m_view->width() * Twips; }

QString ViewGrid::fontName() const { return m_view->font().family(); }

int ViewGrid::columnWidth(int col) const {
    if (col == 0) {
        auto* table = qobject_cast<const QTableView*>(m_view);
        // Only a table's visible vertical header has a width; trees give 0.
        return table && table->verticalHeader()->isVisible() ? table->verticalHeader()->width() * Twips : 0;
    }
    return columnsHeader(m_view)->sectionSize(col - 1) * Twips;
}

bool ViewGrid::columnHidden(int col) const { return col > 0 && columnsHeader(m_view)->isSectionHidden(col - 1); }

Grid::DataType ViewGrid::columnDataType(int col) const {
    // A column of check boxes is a yes/no column; the rate grid's check
    // marks keep their own sign in the report.
    if (col == 0 || col == columnIndex(QStringLiteral("FLG")))
        return DataType::Other;
    // Any row with a check state in the column makes it a yes/no column.
    for (const Row& row : m_rows)
        if (row.index.siblingAtColumn(col - 1).data(Qt::CheckStateRole).isValid())
            return DataType::Boolean;
    return DataType::Other;
}

// Returns the grid column, one past the model's, whose header carries the key under Qt::UserRole,
// or -1 when none does.
int ViewGrid::columnIndex(const QString& key) const {
    const QAbstractItemModel* model = m_view->model();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal, Qt::UserRole).toString() == key)
            return c + 1;
    return -1;
}

int ViewGrid::rowHeight(int row) const {
    if (row == 0)
        return columnsHeader(m_view)->height() * Twips;
    const QRect rect = m_view->visualRect(m_rows[std::size_t(row - 1)].index);
    // Rows with no rectangle in the view, such as collapsed children, fall back to the font's line
    // height.
    return (rect.isValid() ? rect.height() : m_view->fontMetrics().height()) * Twips;
}

bool ViewGrid::rowHidden(int row) const { return row > 0 && m_rows[std::size_t(row - 1)].hidden; }

Grid::CellInfo ViewGrid::cell(int row, int col) const {
    CellInfo cell;
    const QAbstractItemModel* model = m_view->model();
    if (row == 0) {
        if (col > 0)
            cell.text = model->headerData(col - 1, Qt::Horizontal).toString();
        cell.bold = true;
        return cell;
    }
    const QModelIndex first = m_rows[std::size_t(row - 1)].index;
    if (col == 0)
        return cell;
    const QModelIndex index = first.siblingAtColumn(col - 1);
    const QVariant check = index.data(Qt::CheckStateRole);
    // A checked box reads -1 and any other state reads 0.
    if (check.isValid())
        cell.text = check.toInt() == Qt::Checked ? QStringLiteral("-1") : QStringLiteral("0");
    else
        cell.text = index.data().toString();
    const QVariant background = index.data(Qt::BackgroundRole);
    // The colour goes through onPage so dark-theme shading prints light behind black text.
    if (background.canConvert<QBrush>() && background.value<QBrush>().style() != Qt::NoBrush)
        cell.backColor = bgr(ThemeColours::onPage(background.value<QBrush>().color()));
    const QVariant font = index.data(Qt::FontRole);
    if (font.canConvert<QFont>()) {
        const QFont f = font.value<QFont>();
        cell.bold = f.bold();
        cell.italic = f.italic();
        cell.underline = f.underline();
    }
    return cell;
}
