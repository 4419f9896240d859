/*
 * Carries out the program's Dialogs requests with modal QMessageBox and QInputDialog boxes over
 * the stored window, translating the program's icon, button and answer enums to Qt's and back.
 */
#include "QtDialogs.h"

#include <QInputDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon iconOf(Dialogs::Icon icon) {
    switch (icon) {
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    case Dialogs::Icon::Exclamation:
        return QMessageBox::Warning;
    case Dialogs::Icon::Critical:
        return QMessageBox::Critical;
    case Dialogs::Icon::None:
        break;
    }
    // Icon::None, and any value the switch does not list, shows no icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(Dialogs::Buttons buttons) {
    switch (buttons) {
    case Dialogs::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Dialogs::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Dialogs::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Dialogs::Buttons::Ok:
        break;
    }
    // Buttons::Ok falls through to a lone OK button.
    return QMessageBox::Ok;
}

QMessageBox::StandardButton buttonOf(Dialogs::Answer answer) {
    switch (answer) {
    case Dialogs::Answer::Cancel:
        return QMessageBox::Cancel;
    case Dialogs::Answer::Yes:
        return QMessageBox::Yes;
    case Dialogs::Answer::No:
        return QMessageBox::No;
    case Dialogs::Answer::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// Maps the clicked standard button back; any button other than Yes, No or Cancel reads as Ok.
Dialogs::Answer answerOf(int button) {
    switch (button) {
    case QMessageBox::Yes:
        return Dialogs::Answer::Yes;
    case QMessageBox::No:
        return Dialogs::Answer::No;
    case QMessageBox::Cancel:
        return Dialogs::Answer::Cancel;
    default:
        return Dialogs::Answer::Ok;
    }
}

} // namespace

Dialogs::Answer QtDialogs::message(const Message& message) {
    QMessageBox box(iconOf(message.icon), message.caption, message.text,
                    buttonsOf(message.buttons), m_parent);
    box.setDefaultButton(buttonOf(message.defaultButton));
    // A text to write down or quote (a recovery key, a cause) can be selected; Ctrl+C copies it all.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Closing the box with Escape or its close button answers the safe way.
    if (message.buttons == Buttons::YesNo)
        box.setEscapeButton(QMessageBox::No);
    // exec returns the standard button that closed the box, which is mapped back to an Answer.
    return answerOf(box.exec());
}

std::optional<QString> QtDialogs::input(const QString& prompt, const QString& caption,
                                        const QString& proposed) {
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(proposed);
    // Wide enough for the title bar to show the whole caption beside its buttons.
    dialog.setMinimumWidth(dialog.fontMetrics().horizontalAdvance(caption) + 8 * dialog.fontMetrics().height());
    // Cancel, Escape or the close button yield nullopt; an accepted empty text still comes back as
    // an empty string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
