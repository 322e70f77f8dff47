#pragma once

#include <QObject>

class QSocketNotifier;

namespace tolm {

// Turns SIGTERM and SIGINT into a signal on the event loop, so that a stop from the system takes the same
// quit road as the menu. One per process.
class StopSignals final : public QObject {
    Q_OBJECT

public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void stopRequested(int signalNumber);

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace tolm
