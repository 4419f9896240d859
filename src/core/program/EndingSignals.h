#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// SIGTERM and SIGINT (a logout, Ctrl+C in a terminal) turned into a call from
// the event loop, where the program can end as its Exit does. One at a time;
// the default handling comes back when it goes.
class EndingSignals : public QObject {
public:
    explicit EndingSignals(std::function<void()> end);
    ~EndingSignals() override;
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

private:
    std::function<void()> m_end;
    QSocketNotifier* m_notifier = nullptr;
};
