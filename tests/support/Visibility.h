#pragma once

#include <QStringList>

class QWidget;

// What a person would miss in a window as it is shown: controls outside the
// window or cut by a parent, and grid columns too narrow for their header
// or a cell. One line each; none when all can be seen.
QStringList outOfSight(QWidget* window);
