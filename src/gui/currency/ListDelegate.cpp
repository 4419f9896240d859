/*
 * Item delegates for the currency grids. ListDelegate edits a cell with an editable combo box
 * filled from a fixed list. It preselects the entry that matches the cell, or none when findText
 * gives -1. When saving, it trims the text and stores a listed entry's own spelling when the match
 * ignores case: " usd " becomes "USD". Text that matches no entry is stored as typed.
 * GuardedDelegate asks its predicate for each cell; when the predicate returns true, no editor is
 * created and the edit never starts.
 */
#include "ListDelegate.h"

#include <QComboBox>

#include <algorithm>

ListDelegate::ListDelegate(QStringList items, QObject* parent) : QStyledItemDelegate(parent), m_items(std::move(items)) {}

QWidget* ListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* box = new QComboBox(parent);
    box->addItems(m_items);
    // Typed text stays as typed, so a value that is not in the list can be refused, not replaced.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

void ListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* box = static_cast<QComboBox*>(editor);
    box->setCurrentIndex(box->findText(index.data().toString()));
}

void ListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    const QString typed = static_cast<QComboBox*>(editor)->currentText().trimmed();
    // A listed value typed in another case is that value.
    const auto listed = std::find_if(m_items.begin(), m_items.end(), [&typed](const QString& item) {
        return item.compare(typed, Qt::CaseInsensitive) == 0;
    });
    model->setData(index, listed != m_items.end() ? *listed : typed);
}

GuardedDelegate::GuardedDelegate(std::function<bool(const QModelIndex&)> refuse, QObject* parent)
    : QStyledItemDelegate(parent), m_refuse(std::move(refuse)) {}

QWidget* GuardedDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    if (m_refuse(index))
        return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
}
