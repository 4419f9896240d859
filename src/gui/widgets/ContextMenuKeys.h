#pragma once

#include <QObject>

// The menu key and Shift+F10 open the context menu of the control with the
// focus, at its current item, wherever a right-click opens one.
class ContextMenuKeys : public QObject {
public:
    explicit ContextMenuKeys(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
