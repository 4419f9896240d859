#include "BusyWork.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>

#include <exception>

void runWhileBusy(QWidget* parent, const QString& text, const std::function<void()>& work) {
    std::exception_ptr failure;
    QThread* thread = QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    QProgressDialog busy(text, QString(), 0, 0, parent);
    busy.setObjectName(QStringLiteral("BusyDialog"));
    busy.setWindowTitle(QApplication::applicationName());
    busy.setWindowModality(Qt::ApplicationModal);
    busy.setMinimumDuration(0);
    busy.setCancelButton(nullptr);
    // Closing it would not stop the work: it goes when the work is done.
    busy.setWindowFlag(Qt::WindowCloseButtonHint, false);
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The window that was active gets the keyboard back, its focus where it was.
    const QPointer<QWidget> active = QApplication::activeWindow();
    busy.show();
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
    busy.hide();
    if (active)
        active->activateWindow();
    QApplication::restoreOverrideCursor();
    if (failure)
        std::rethrow_exception(failure);
}
