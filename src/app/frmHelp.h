#pragma once

#include <QTextBrowser>

// The program's help pages, opened at a topic ("getting_started.htm#tab2").
class frmHelp : public QTextBrowser {
    Q_OBJECT
public:
    explicit frmHelp(QWidget* parent = nullptr);
    void showTopic(const QString& topic);
};
