#pragma once

#include "ModalCloser.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "core/program/AppContext.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/Startup.h"

// The program on a test home, with scripted dialogs and the tip of the day
// closed as it shows; started by start.run().
struct ProgramRun {
    ModalCloser tips;
    ScriptedDialogs dialogs;
    AppContext context;
    Startup start;

    explicit ProgramRun(const TestHome& home) : context(home.paths(), dialogs, testToday), start(context) {}

    MainWindow& mdi() { return *start.mainWindow(); }
    Database& db() { return *context.database; }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }
};
