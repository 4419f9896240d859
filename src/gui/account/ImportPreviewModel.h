#pragma once

#include "core/exchange/EntryImport.h"

#include <QAbstractTableModel>

#include <vector>

// What an import does, a row per line of the file in the order of the lines:
// New, Same, Changed (with old → new where the values differ) or Unreadable
// with the reason. Cells are made as they come into view, so a file of
// hundreds of thousands of lines previews at once.
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The plan must outlive its showing.
    void show(const ImportPlan& plan, ExistingEntries changed);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    enum class Kind { New, Same, Changed, Unreadable };
    struct Row {
        int line;
        Kind kind;
        std::size_t index; // in the plan's list of that kind
    };
    QStringList cells(const Row& row) const;

    const ImportPlan* m_plan = nullptr;
    ExistingEntries m_changed = ExistingEntries::Skip;
    std::vector<Row> m_rows;
};
