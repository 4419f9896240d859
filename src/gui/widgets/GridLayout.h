#pragma once

#include <QString>

class QAbstractItemView;

// Every column as wide as its header and its widest cell, or as wide as the
// user last dragged it (kept in the settings file); the last one takes what
// is left. Called after each load.
void fitColumns(QAbstractItemView* grid, const QString& settingsFile);
