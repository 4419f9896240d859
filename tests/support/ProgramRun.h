#pragma once

#include "ModalCloser.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"
#include "app/frmMDI.h"
#include "app/modStart.h"
#include "platform/AppContext.h"

// The program on a test home, with scripted dialogs and the tip of the day
// closed as it shows; started by start.SubMain().
struct ProgramRun {
    ModalCloser tips;
    ScriptedDialogs dialogs;
    AppContext context;
    modStart start;

    explicit ProgramRun(const TestHome& home) : context(home.paths(), dialogs, testToday), start(context) {}

    frmMDI& mdi() { return *start.mainWindow(); }
    Database& db() { return *context.AppDatabase; }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }
};
