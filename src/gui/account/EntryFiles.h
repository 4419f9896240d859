#pragma once

class QString;
class QWidget;

// The files File > Import Entries reads and File > Export Entries writes, as
// the user picks them; empty when the user cancels.
QString chooseFileToImport(QWidget* parent);
// The suffix of the format chosen is added when the name has none.
QString chooseFileToExport(QWidget* parent, const QString& accountName);
