/*
 * Moves a Unix signal out of its handler and onto the Qt event loop through a pair of connected
 * sockets. The handler writes the signal's number as one byte to one end; a notifier on the other
 * end wakes drain, which emits stopRequested. The pair is shared by the whole process, so only the
 * object that created it watches.
 */
#include "TolmMac/UI/Shell/StopSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolm {

namespace {

int signalPipe[2] = {-1, -1};

// Runs in the middle of whatever code was interrupted, so it keeps to write, which is allowed in a
// signal handler, and restores errno for that code.
void onSignal(int number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

constexpr int watched[] = {SIGTERM, SIGINT};

} // namespace

StopSignals::StopSignals(QObject* parent)
    : QObject(parent) {
    // A pair that is already open belongs to another instance; this one then stays without a
    // notifier, and its destructor leaves the pair alone. The ends do not block, so a full buffer
    // cannot hang the handler.
    if (signalPipe[0] >= 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        return;
    }
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::drain);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : watched) {
        ::sigaction(number, &action, nullptr);
    }
}

StopSignals::~StopSignals() {
    if (!m_notifier) {
        return;
    }
    // The default actions come back before the ends close, so that no later signal makes the
    // handler write to a closed or reused descriptor.
    for (const int number : watched) {
        std::signal(number, SIG_DFL);
    }
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void StopSignals::drain() {
    unsigned char byte = 0;
    // Reads until the socket is empty, since several signals may wait behind one wake-up; the read
    // then fails instead of blocking, which ends the loop.
    while (::read(signalPipe[0], &byte, 1) == 1) {
        Q_EMIT stopRequested(byte);
    }
}

} // namespace tolm
