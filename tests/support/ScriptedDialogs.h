#pragma once

#include "core/program/Dialogs.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// Answers questions from a script and records every message shown. An
// unscripted question fails the test rather than guessing.
class ScriptedDialogs : public Dialogs {
public:
    QList<Answer> answers;
    QList<std::optional<QString>> inputs;
    QList<Message> shown;

    Answer message(const Message& message) override;
    std::optional<QString> input(const QString& prompt, const QString& caption,
                                 const QString& proposed) override;

    QStringList texts() const;
};
