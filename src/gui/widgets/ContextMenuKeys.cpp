#include "ContextMenuKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>

namespace {

bool opensContextMenu(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Menu && key.modifiers() == Qt::NoModifier) ||
           (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

// Where a menu of the widget opens: at its current item, else its middle.
QPoint menuPlace(QWidget& widget) {
    if (auto* view = qobject_cast<QAbstractItemView*>(&widget)) {
        const QRect item = view->visualRect(view->currentIndex());
        if (item.isValid())
            return view->viewport()->mapTo(view, item.center());
    }
    return widget.rect().center();
}

} // namespace

bool ContextMenuKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    QWidget* focus = QApplication::focusWidget();
    if (!opensContextMenu(*key) || !focus || focus != watched)
        return false;
    const QPoint place = menuPlace(*focus);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, place, focus->mapToGlobal(place), key->modifiers());
    QApplication::sendEvent(focus, &menu);
    return true;
}
