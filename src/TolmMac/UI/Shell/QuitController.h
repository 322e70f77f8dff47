#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

#include <functional>

namespace tolm {

// Every way of quitting comes here (the menus, the tray, a stop signal, the end of the desktop session).
// The first request prepares the application and then ends it; a second one while that runs ends it at
// once.
class QuitController final : public QObject {
    Q_OBJECT

public:
    using Prepare = std::function<QCoro::Task<>()>;
    using Terminate = std::function<void()>;

    QuitController(Prepare prepare, Terminate terminate, QObject* parent = nullptr);

    bool isQuitting() const { return m_quitting; }
    void requestQuit();

private:
    QCoro::Task<> prepareThenTerminate();
    void terminate();

    Prepare m_prepare;
    Terminate m_terminate;
    bool m_quitting = false;
    bool m_terminated = false;
};

} // namespace tolm
