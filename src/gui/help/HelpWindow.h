#pragma once

#include <QTextBrowser>

// The program's help pages, opened at a topic ("getting_started.htm#tab2").
class HelpWindow : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    void showTopic(const QString& topic);
};
