/*
 * Switches screen widgets between editing and browsing looks by changing font weight, palette
 * colours, read-only state and focus policy.
 */
#include "EditingLook.h"

#include "ThemeColours.h"

#include <QLineEdit>
#include <QPlainTextEdit>

void emphasize(QWidget* widget, bool editing) {
    QFont font = widget->font();
    font.setBold(editing);
    widget->setFont(font);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText,
                     editing ? ThemeColours::editingText(palette) : QPalette().color(QPalette::WindowText));
    widget->setPalette(palette);
}

void unlockBox(QWidget* box, bool editing) {
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setReadOnly(!editing);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(box))
        text->setReadOnly(!editing);
    // Locked boxes take no focus, so Tab passes over them.
    box->setFocusPolicy(editing ? Qt::StrongFocus : Qt::NoFocus);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, editing ? QPalette().color(QPalette::Base) : QPalette().color(QPalette::Button));
    box->setPalette(palette);
}
