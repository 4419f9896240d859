/*
 * Stands in for the program's dialogs in tests: every message and input box is appended to shown,
 * and questions are answered from the front of the answers and inputs queues. An unscripted
 * question records a test failure but still returns a value, so the code under test runs on.
 */
#include "ScriptedDialogs.h"

#include <QTest>

Dialogs::Answer ScriptedDialogs::message(const Message& message) {
    shown.append(message);
    // Messages with only an OK button need no script.
    if (message.buttons == Buttons::Ok)
        return Answer::Ok;
    if (answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unscripted question: ") + message.text), __FILE__,
                     __LINE__);
        // After qFail, the caller still gets the message's default button.
        return message.defaultButton;
    }
    return answers.takeFirst();
}

std::optional<QString> ScriptedDialogs::input(const QString& prompt, const QString& caption,
                                              const QString&) {
    // An input box is recorded like a message, with the prompt as its text, so texts() lists it
    // too.
    shown.append({Icon::None, Buttons::OkCancel, Answer::Ok, caption, prompt});
    if (inputs.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unscripted input box: ") + prompt), __FILE__,
                     __LINE__);
        return std::nullopt;
    }
    return inputs.takeFirst();
}

QStringList ScriptedDialogs::texts() const {
    QStringList result;
    for (const Message& m : shown)
        result.append(m.text);
    return result;
}
