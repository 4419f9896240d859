#pragma once

#include <QStringList>

class QWidget;

// What a person would miss in a window as it is shown: controls outside the
// window or cut by a parent, and grid columns too narrow for their header
// or a cell. One line each; none when all can be seen.
QStringList outOfSight(QWidget* window);

// Letters that two visible controls of the window (or a control and a menu
// of its menu bar) both take as their Alt+letter; none when all differ.
QStringList mnemonicClashes(QWidget* window);
