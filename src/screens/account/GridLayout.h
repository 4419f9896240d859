#pragma once

#include <QList>

class QTableView;

// Column widths in twips, as the grids were laid out, at 15 twips a pixel;
// the last column takes what is left. Row headers stand for fixed column 0.
void layoutGrid(QTableView* grid, const QList<int>& twips);

inline constexpr int TwipsPerPixel = 15;
