#include "AboutBox.h"

#include "core/program/Program.h"

#include <QDir>
#include <QMessageBox>

// Shows the standard about box with the title, version, licence and data file. The path is escaped
// because the box renders rich text, so characters such as < or & in it show as typed.
void showAboutBox(QWidget* parent, const QString& dataFile) {
    QMessageBox::about(parent, QStringLiteral("About ") + programTitle(),
                       QStringLiteral("<b>%1</b><br>Version %2<br>Keeps your investment accounts and tells how "
                                      "fast each has grown.<br><br>%3<br><br>Data file: %4")
                           .arg(programTitle(), programVersion(), programLicence(),
                                QDir::toNativeSeparators(dataFile).toHtmlEscaped()));
}
