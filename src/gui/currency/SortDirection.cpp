/*
 * Holds a descending flag that starts out false, meaning ascending. show() rewrites the label, the
 * arrow (up for ascending, down for descending), the tooltip and the accessible texts from it.
 * flip() inverts the flag and then calls show().
 */
#include "SortDirection.h"

#include <QLabel>
#include <QToolButton>

SortDirection::SortDirection(QLabel* label, QToolButton* button) : m_label(label), m_button(button) { show(); }

void SortDirection::flip() {
    m_descending = !m_descending;
    show();
}

void SortDirection::show() {
    m_label->setText(m_descending ? QStringLiteral("Sorted descending") : QStringLiteral("Sorted ascending"));
    m_button->setArrowType(m_descending ? Qt::DownArrow : Qt::UpArrow);
    m_button->setToolTip(QStringLiteral("Change the sort direction"));
    m_button->setAccessibleName(m_button->toolTip());
    m_button->setAccessibleDescription(m_label->text());
}
