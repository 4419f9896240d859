#pragma once

class QWidget;

// How the editing screens mark their modes: labels and frames bold and in the
// editing colour while editing; boxes locked on the button-face colour while browsing.
void emphasize(QWidget* widget, bool editing);
void unlockBox(QWidget* box, bool editing);
