#pragma once

#include <QString>

#include <optional>

// Every message box, question and input box of the program goes through this
// interface: the real one shows Qt dialogs, tests answer from a script.
class Dialogs {
public:
    enum class Icon { None, Information, Question, Exclamation, Critical };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    struct Message {
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        Answer defaultButton = Answer::Ok;
        QString caption;
        QString text;
    };

    virtual ~Dialogs() = default;
    virtual Answer message(const Message& message) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> input(const QString& prompt, const QString& caption,
                                         const QString& proposed) = 0;
};

// The question before records are deleted, and what the status bar says after.
inline QString deletionQuestion(qsizetype count) {
    return count == 1 ? QStringLiteral("Do you really wish to delete 1 record?")
                      : QStringLiteral("Do you really wish to delete %1 records?").arg(count);
}
inline QString deletionDone(qsizetype count) {
    return count == 1 ? QStringLiteral("1 record has been deleted.")
                      : QStringLiteral("%1 records have been deleted.").arg(count);
}
