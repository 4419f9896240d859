#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

// Edits a cell by picking from a list, or refuses the edit when `refuse`
// answers so for the cell (after telling the user why).
class ListDelegate : public QStyledItemDelegate {
public:
    ListDelegate(QStringList items, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList m_items;
};

// Edits a cell as text, unless `refuse` says no for that cell.
class GuardedDelegate : public QStyledItemDelegate {
public:
    GuardedDelegate(std::function<bool(const QModelIndex&)> refuse, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    std::function<bool(const QModelIndex&)> m_refuse;
};
