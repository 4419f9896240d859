#pragma once

#include <QString>

#include <functional>

class QWidget;

// Runs slow work that touches neither a widget nor a database (a key
// derivation) on another thread, with a busy indicator over `parent`, so the
// window stays drawn and answers nothing else meanwhile. Returns when the
// work has ended; an exception it threw is thrown here.
void runWhileBusy(QWidget* parent, const QString& text, const std::function<void()>& work);
