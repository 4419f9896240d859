/*
 * Keeps apostrophes out of comment boxes: the filter eats typed ones with a beep, and the
 * validator rejects pasted ones.
 */
#include "KeyFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

KeyFilter::KeyFilter(QObject* parent) : QObject(parent) {}

bool KeyFilter::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl and Alt chords pass through, so shortcuts on that key still work.
    if (key->text() != QLatin1String("'") || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    QApplication::beep();
    return true;
}

void filterCommentBox(QLineEdit* box) {
    box->installEventFilter(new KeyFilter(box));
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^']*")), box));
}
