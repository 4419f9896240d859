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

// Where a menu of the widget opens: a view's at its current item, in its
// viewport as a right-click's would be; any other's in its middle.
std::pair<QWidget*, QPoint> menuPlace(QWidget& widget) {
    if (auto* view = qobject_cast<QAbstractItemView*>(&widget)) {
        const QRect item = view->visualRect(view->currentIndex());
        return {view->viewport(), item.isValid() ? item.center() : view->viewport()->rect().center()};
    }
    return {&widget, widget.rect().center()};
}

} // namespace

bool ContextMenuKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    QWidget* focus = QApplication::focusWidget();
    if (!opensContextMenu(*key) || !focus || focus != watched)
        return false;
    const auto [receiver, place] = menuPlace(*focus);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, place, receiver->mapToGlobal(place), key->modifiers());
    QApplication::sendEvent(receiver, &menu);
    return true;
}
