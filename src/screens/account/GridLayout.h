#pragma once

class QAbstractItemView;

// Every column as wide as its header and its widest cell; the last one takes
// what is left. Row headers stand for fixed column 0. Called after each load.
void fitColumns(QAbstractItemView* grid);
