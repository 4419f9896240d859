/*
 * Presents an ImportPlan as a flat table with one row per plan entry. show gathers a Row from each
 * of the plan's four lists, holding that list's kind and the index within it, then sorts the rows
 * by file line. cells builds a row's seven texts from the plan only when data asks for them. The
 * model keeps a pointer to the plan, not a copy, so the plan must stay alive and unchanged while
 * shown, and show must be called again whenever it changes.
 */
#include "ImportPreviewModel.h"

#include "core/money/Dates.h"
#include "core/money/DisplayFormats.h"

#include <algorithm>

namespace {

// Columns is the count, seven, matching entryCells' seven texts and headerData's seven names.
enum Column { LineColumn, ActionColumn, DateColumn, InvestmentColumn, BalanceColumn, CheckColumn, TextColumn, Columns };

// The cell order follows Column.
QStringList entryCells(const ImportRow& r, const QString& action) {
    return {QString::number(r.line), action, shortDateText(r.date), amountText(r.investment), amountText(r.balance),
            r.checked ? QStringLiteral("✓") : QString(), r.comment};
}

} // namespace

// The model is reset around the rebuild, so views drop any row they hold from the previous plan.
void ImportPreviewModel::show(const ImportPlan& plan, ExistingEntries changed) {
    beginResetModel();
    m_plan = &plan;
    m_changed = changed;
    m_rows.clear();
    m_rows.reserve(plan.additions.size() + plan.same.size() + plan.replacements.size() + plan.problems.size());
    for (std::size_t i = 0; i < plan.additions.size(); ++i)
        m_rows.push_back({plan.additions[i].line, Kind::New, i});
    for (std::size_t i = 0; i < plan.same.size(); ++i)
        m_rows.push_back({plan.same[i].line, Kind::Same, i});
    for (std::size_t i = 0; i < plan.replacements.size(); ++i)
        m_rows.push_back({plan.replacements[i].line, Kind::Changed, i});
    for (std::size_t i = 0; i < plan.problems.size(); ++i)
        m_rows.push_back({plan.problems[i].line, Kind::Unreadable, i});
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.line < b.line; });
    endResetModel();
}

QStringList ImportPreviewModel::cells(const Row& row) const {
    switch (row.kind) {
    case Kind::New:
        return entryCells(m_plan->additions[row.index], QStringLiteral("New"));
    case Kind::Same:
        return entryCells(m_plan->same[row.index], QStringLiteral("Same"));
    case Kind::Changed: {
        // What the entry is and what the file would make it, where they differ.
        const QStringList before = entryCells(m_plan->stored[row.index], QString());
        QStringList after = entryCells(m_plan->afterReplacing(row.index), m_changed == ExistingEntries::Replace
                                                                             ? QStringLiteral("Changed: replace")
                                                                             : QStringLiteral("Changed: keep the account's"));
        for (int c = InvestmentColumn; c < Columns; ++c)
            if (before[c] != after[c])
                after[c] = before[c] + QStringLiteral(" → ") + after[c];
        return after;
    }
    case Kind::Unreadable: {
        const LineProblem& p = m_plan->problems[row.index];
        return {p.line > 0 ? QString::number(p.line) : QString(), QStringLiteral("Unreadable"), QString(), QString(),
                QString(), QString(), p.reason};
    }
    }
    // Reached only for a kind outside the four.
    return {};
}

// Rows have no children, so the table stays flat.
int ImportPreviewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int ImportPreviewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Columns; }

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_plan)
        return {};
    // Texts are built on each call, so only rows in view cost any work.
    if (role == Qt::DisplayRole)
        return cells(m_rows[std::size_t(index.row())]).value(index.column());
    // The line number and the two amounts are right-aligned.
    if (role == Qt::TextAlignmentRole && (index.column() == LineColumn || index.column() == InvestmentColumn ||
                                          index.column() == BalanceColumn))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList names{QStringLiteral("Line"),       QStringLiteral("Action"),  QStringLiteral("Date"),
                                   QStringLiteral("Investment"), QStringLiteral("Balance"), QStringLiteral("✓"),
                                   QStringLiteral("Comment or reason")};
    return names.value(section);
}
