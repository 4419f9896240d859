/*
 * A Dialogs implementation whose boxes open modally over a window that can be set later.
 */
#pragma once

#include "core/program/Dialogs.h"

class QWidget;

// Dialogs shown as Qt message and input boxes.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    Answer message(const Message& message) override;
    std::optional<QString> input(const QString& prompt, const QString& caption,
                                 const QString& proposed) override;

private:
    // Not owned; null gives boxes with no parent.
    QWidget* m_parent;
};
