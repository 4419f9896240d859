/*
 * Two item delegates. One edits a cell with a combo box of fixed choices and writes the chosen
 * text back. The other lets a predicate refuse editing of a cell before the default editor is
 * created.
 */
#include "ListDelegate.h"

#include <QComboBox>

ListDelegate::ListDelegate(QStringList items, QObject* parent) : QStyledItemDelegate(parent), m_items(std::move(items)) {}

QWidget* ListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* box = new QComboBox(parent);
    box->addItems(m_items);
    return box;
}

void ListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* box = static_cast<QComboBox*>(editor);
    // Cell text that is not in the list gives index -1, an empty selection.
    box->setCurrentIndex(box->findText(index.data().toString()));
}

void ListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText());
}

GuardedDelegate::GuardedDelegate(std::function<bool(const QModelIndex&)> refuse, QObject* parent)
    : QStyledItemDelegate(parent), m_refuse(std::move(refuse)) {}

QWidget* GuardedDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    // A null editor means no editor opens for that cell.
    if (m_refuse(index))
        return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
}
