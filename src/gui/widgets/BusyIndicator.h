#pragma once

#include <QElapsedTimer>
#include <QPointer>

#include <functional>

class QProgressBar;
class QStatusBar;

// For work that may run long: after half a second the busy pointer and a
// progress bar in the status bar show, and the window keeps painting (user
// input waits until the work is done).
class BusyIndicator {
public:
    explicit BusyIndicator(QStatusBar* statusBar);
    ~BusyIndicator();
    BusyIndicator(const BusyIndicator&) = delete;
    BusyIndicator& operator=(const BusyIndicator&) = delete;

    // To be called now and then from the waiting thread.
    std::function<void(double done)> callback();

private:
    void tick(double done);

    QPointer<QStatusBar> m_statusBar;
    QProgressBar* m_bar = nullptr;
    QElapsedTimer m_timer;
};
