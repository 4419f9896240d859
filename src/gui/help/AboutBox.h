#pragma once

class QString;
class QWidget;

// Help > About: the program, its version, its licence and the data file in use.
void showAboutBox(QWidget* parent, const QString& dataFile);
