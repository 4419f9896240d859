#include "HelpWindow.h"

#include "core/program/Program.h"

#include <QScreen>
#include <QShortcut>
#include <QUrl>

HelpWindow::HelpWindow(QWidget* parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowFlag(Qt::Window);
    setWindowTitle(programTitle() + QStringLiteral(" Help"));
    setSearchPaths({QStringLiteral(":/help")});
    setOpenExternalLinks(true);
    resize(700, 560);
    // Escape closes it, as it closes a dialog.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
}

void HelpWindow::showTopic(const QString& topic) {
    // Topic files are named in lower case; anchors stay as they are.
    const qsizetype hash = topic.indexOf(QLatin1Char('#'));
    const QString file = (hash < 0 ? topic : topic.left(hash)).toLower();
    QUrl url(QStringLiteral("qrc:/help/") + file);
    if (hash >= 0)
        url.setFragment(topic.mid(hash + 1));
    setSource(url);
    if (!isVisible()) {
        // Fully on the screen, beside whatever opened it.
        const QRect room = screen()->availableGeometry();
        resize(size().boundedTo(room.size() * 9 / 10));
        move(room.center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}
