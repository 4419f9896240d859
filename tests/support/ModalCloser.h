#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

// Closes a modal dialog of that name as soon as it shows (the tip of the day
// by default), so a start-up in a test runs on to its end.
class ModalCloser {
public:
    explicit ModalCloser(QString name = QStringLiteral("TipDialog")) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, name] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                dialog && dialog->objectName() == name) {
                dialog->reject();
                ++m_closed;
            }
        });
        m_timer.start(5);
    }
    // How many it closed.
    int closed() const { return m_closed; }

private:
    QTimer m_timer;
    int m_closed = 0;
};
