/*
 * Shows progress only for work that outlasts half a second; the work calls the callback's
 * function, and each tick also lets the window repaint.
 */
#include "BusyIndicator.h"

#include <QApplication>
#include <QProgressBar>
#include <QStatusBar>

BusyIndicator::BusyIndicator(QStatusBar* statusBar) : m_statusBar(statusBar) { m_timer.start(); }

BusyIndicator::~BusyIndicator() {
    if (!m_bar)
        return;
    QApplication::restoreOverrideCursor();
    if (m_statusBar)
        m_statusBar->removeWidget(m_bar);
    delete m_bar;
}

std::function<void(double done)> BusyIndicator::callback() {
    return [this](double done) { tick(done); };
}

void BusyIndicator::tick(double done) {
    // The bar and the busy cursor come only on a tick at least 500 ms after construction; when the
    // work ends sooner, the destructor has nothing to undo.
    if (!m_bar && m_timer.elapsed() >= 500 && m_statusBar) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_bar = new QProgressBar;
        m_bar->setObjectName(QStringLiteral("progressBusy"));
        m_bar->setRange(0, 100);
        m_bar->setMaximumWidth(200);
        m_statusBar->addPermanentWidget(m_bar);
    }
    if (m_bar)
        m_bar->setValue(int(done * 100));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
