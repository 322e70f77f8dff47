/*
 * Runs the daemon's end of the socket as a chain of small steps on one event loop. A listening
 * socket, bound by listen() or taken over by adopt(), yields descriptors that are vetted and then
 * kept as clients under a serial number. Bytes read from a client become queued frames, a
 * single-shot timer serves one frame per ready client, and replies go through a buffer that is
 * flushed as the socket accepts it. Almost any step can end in drop(), which destroys the client,
 * so code that continues after such a step looks the client up again by serial instead of keeping
 * a pointer.
 */
#include "TolmAwakeHelperKit/HelperSocketServer.h"

#include "TolmAwakeHelperKit/AwakeHelperService.h"
#include "TolmAwakeHelperKit/HelperLog.h"
#include "TolmAwakeHelperKit/HoldAuthorizing.h"
#include "TolmAwakeHelperKit/RefusalLog.h"
#include "TolmAwakeShared/AwakeJSON.h"
#include "TolmAwakeShared/HelperMessage.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tolm {

namespace {

constexpr qsizetype readChunk = 16384;
// After the descriptors ran out even for the spare one, accepting waits this long instead of spinning.
constexpr int acceptPauseMilliseconds = 100;

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

int openSpareDescriptor() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// Both an unlimited and a very large limit become 1 << 20 (1048576), so the result fits an int and
// the cap can be computed from it without overflow.
int descriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return 1 << 20;
    }
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
}

} // namespace

// State of one admitted connection, owned by m_clients until drop() takes it out. While frames are
// waiting or authorizing is set, the read notifier stays off, so the queue holds no more than what
// one read completed.
struct HelperSocketServer::Client {
    quint64 serial = 0;
    int descriptor = -1;
    PeerCredentials credentials;
    HelperFrameReader reader;
    std::deque<QByteArray> frames; // received, not yet handled
    QByteArray outgoing;
    bool authorizing = false;
    // True while the serial stands in m_ready, which keeps a client from being listed there twice.
    bool queued = false;
    std::unique_ptr<QSocketNotifier> readNotifier;
    std::unique_ptr<QSocketNotifier> writeNotifier;
};

HelperSocketServer::HelperSocketServer(AwakeHelperService& service, std::optional<ClientPolicy> policy,
                                       HoldAuthorizing& authority, QObject* parent)
    : HelperSocketServer(service, std::move(policy), authority, Limits(), parent) {}

// The connection cap leaves the reserved descriptors free but never falls below one. With the
// default of 64 connections, a descriptor limit of 1024 gives min(64, 960) = 64, a limit of 100
// gives 36, and a limit of 50 gives -14, raised to 1.
HelperSocketServer::HelperSocketServer(AwakeHelperService& service, std::optional<ClientPolicy> policy,
                                       HoldAuthorizing& authority, Limits limits, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_policy(std::move(policy))
    , m_authority(authority)
    , m_limits(limits)
    , m_connectionCap(
          std::max(1, std::min(limits.maximumConnections, descriptorLimit() - reservedDescriptors)))
    , m_refusedConnections(new RefusalLog(&HelperLog::listener, QStringLiteral("connections"),
                                          limits.refusalLogInterval, this))
    , m_refusedCalls(
          new RefusalLog(&HelperLog::listener, QStringLiteral("calls"), limits.refusalLogInterval, this))
    , m_turnTimer(new QTimer(this)) {
    m_turnTimer->setSingleShot(true);
    m_turnTimer->setTimerType(Qt::PreciseTimer);
    m_turnTimer->setInterval(1);
    connect(m_turnTimer, &QTimer::timeout, this, [this] { serveTurn(); });
}

// Each client goes through drop() so that the service hears of every closed connection; the
// service must therefore outlive this object.
HelperSocketServer::~HelperSocketServer() {
    while (!m_clients.empty()) {
        drop(m_clients.begin()->first);
    }
    // The notifier goes before its descriptor is closed, since it must not watch a number that is
    // no longer open.
    delete m_acceptNotifier;
    if (m_listening >= 0) {
        ::close(m_listening);
    }
    if (m_spareDescriptor >= 0) {
        ::close(m_spareDescriptor);
    }
    // The path is set by listen() alone, so the file of an adopted socket is left in place.
    if (!m_boundPath.isEmpty()) {
        ::unlink(m_boundPath.toLocal8Bit().constData());
    }
}

qint64 HelperSocketServer::refusedConnections() const {
    return m_refusedConnections->total();
}

bool HelperSocketServer::listen(const QString& path, QString* error) {
    const QByteArray bytes = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero: where sun_path has 108 bytes, 107 is the
    // longest that passes.
    if (bytes.isEmpty() || bytes.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
        *error = QStringLiteral("the socket path is empty or too long");
        return false;
    }
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());

    struct stat existing {};
    // lstat looks at the entry itself, so a symbolic link counts as "not a socket" even when it
    // points to one, and it is not removed.
    if (::lstat(bytes.constData(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            *error = QStringLiteral("%1 exists and is not a socket").arg(path);
            return false;
        }
        ::unlink(bytes.constData());
    }
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) {
        *error = systemError();
        return false;
    }
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(descriptor, SOMAXCONN) != 0) {
        *error = systemError();
        ::close(descriptor);
        return false;
    }
    // Any local program may knock; the vetting of each peer decides who is let in.
    ::chmod(bytes.constData(), 0666);
    m_boundPath = path;
    startServing(descriptor);
    return true;
}

// On success the server owns the descriptor and closes it in its destructor; on failure it stays
// the caller's. The socket must not block, because acceptClients() calls accept until nothing is
// waiting.
bool HelperSocketServer::adopt(int listeningDescriptor, QString* error) {
    const int flags = ::fcntl(listeningDescriptor, F_GETFL);
    if (flags < 0 || ::fcntl(listeningDescriptor, F_SETFL, flags | O_NONBLOCK) != 0 ||
        ::fcntl(listeningDescriptor, F_SETFD, FD_CLOEXEC) != 0) {
        *error = systemError();
        return false;
    }
    startServing(listeningDescriptor);
    return true;
}

void HelperSocketServer::startServing(int descriptor) {
    m_listening = descriptor;
    m_spareDescriptor = openSpareDescriptor();
    m_acceptNotifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, [this] { acceptClients(); });
}

void HelperSocketServer::acceptClients() {
    // A few per turn: a flood of knockers must not keep the event loop from its timers and clients.
    for (int accepted = 0; accepted < m_limits.acceptsPerTurn;) {
        const int descriptor = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            ++accepted;
            admit(descriptor);
            continue;
        }
        // An interrupted call or a connection that was aborted while queued does not count towards
        // the limit per turn.
        if (errno == EINTR || errno == ECONNABORTED) {
            continue;
        }
        if (errno == EMFILE || errno == ENFILE) {
            shedOneConnection();
        }
        // An empty queue (EAGAIN) ends here too. When the loop stops at its limit instead, the
        // rest stay in the kernel's queue and the notifier fires again.
        return;
    }
}

void HelperSocketServer::shedOneConnection() {
    // Out of descriptors: the spare one makes room to take the waiting connection off the queue and close
    // it, so that the listening socket stops calling for attention.
    if (m_spareDescriptor >= 0) {
        ::close(m_spareDescriptor);
        m_spareDescriptor = -1;
        const int descriptor = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            ::close(descriptor);
            m_refusedConnections->refused(QStringLiteral("the helper is out of file descriptors"));
        }
        m_spareDescriptor = openSpareDescriptor();
        // With the spare back in place the notifier can stay on, and it fires again for the next
        // waiting connection. If either step failed it would fire without progress, so accepting
        // pauses.
        if (descriptor >= 0 && m_spareDescriptor >= 0) {
            return;
        }
    }
    m_acceptNotifier->setEnabled(false);
    QPointer<QSocketNotifier> notifier(m_acceptNotifier);
    QTimer::singleShot(acceptPauseMilliseconds, this, [this, notifier] {
        if (m_spareDescriptor < 0) {
            m_spareDescriptor = openSpareDescriptor();
        }
        if (notifier) {
            notifier->setEnabled(true);
        }
    });
}

// Takes ownership of the descriptor: it is either closed here or handed to a new client. The total
// cap is checked first, which spares a full server the lookups in vet().
void HelperSocketServer::admit(int descriptor) {
    PeerCredentials credentials;
    std::optional<QString> refusal;
    if (clientCount() >= m_connectionCap) {
        refusal = QStringLiteral("%1 connections are open").arg(clientCount());
    } else {
        refusal = vet(descriptor, credentials);
    }
    if (refusal) {
        ::close(descriptor);
        m_refusedConnections->refused(*refusal);
        return;
    }
    // Replies are small; a client that does not read them is found out after a few, not after megabytes.
    const int sendBuffer = 32 * 1024;
    ::setsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    auto client = std::make_unique<Client>();
    // Serials are not reused, whereas the kernel soon reuses descriptor numbers. A late notifier
    // signal or authority answer for a dropped client thus finds nothing, rather than a newer
    // client on the same descriptor.
    const quint64 serial = m_nextSerial++;
    client->serial = serial;
    client->descriptor = descriptor;
    client->credentials = credentials;
    client->readNotifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    connect(client->readNotifier.get(), &QSocketNotifier::activated, this,
            [this, serial] { readFrom(serial); });
    m_clients.emplace(serial, std::move(client));
    ++m_connectionsPerUser[credentials.uid];
    // Counted now, so that an idle check that runs next cannot end the process this client just reached.
    m_service.connectionOpened();
}

// Returns the reason for a refusal, or nothing when the peer may enter. The credentials are filled
// in only in the second case, and admit() counts the connection under their uid.
std::optional<QString> HelperSocketServer::vet(int descriptor, PeerCredentials& credentials) const {
    if (!m_policy) {
        return QStringLiteral("no allowed client is configured");
    }
    const auto peer = ClientPolicy::credentials(descriptor);
    if (!peer) {
        return QStringLiteral("the peer's credentials could not be read");
    }
    if (m_connectionsPerUser.value(peer->uid) >= m_limits.maximumConnectionsPerUser) {
        return QStringLiteral("user %1 has %2 connections open")
            .arg(peer->uid)
            .arg(m_limits.maximumConnectionsPerUser);
    }
    const auto executable = ClientPolicy::executableOf(peer->pid);
    if (!executable || !m_policy->allowsExecutable(*executable)) {
        // The path is named by the client's side, so it passes through loggable() before it
        // reaches the log.
        return QStringLiteral("process %1: %2 is not an allowed client")
            .arg(peer->pid)
            .arg(HelperLog::loggable(executable.value_or(QStringLiteral("an unknown or replaced program"))));
    }
    credentials = *peer;
    // An unreadable start time does not refuse the client; it is recorded as 0, which stands for
    // unknown.
    credentials.startTime = ClientPolicy::startTimeOf(peer->pid).value_or(0);
    return std::nullopt;
}

HelperSocketServer::Client* HelperSocketServer::find(quint64 serial) {
    const auto found = m_clients.find(serial);
    return found == m_clients.end() ? nullptr : found->second.get();
}

void HelperSocketServer::readFrom(quint64 serial) {
    Client* client = find(serial);
    if (!client) {
        return;
    }
    char buffer[readChunk];
    // One read per signal, at most 16384 bytes. Whatever is left stays in the kernel and raises
    // the notifier again once it is enabled.
    const ssize_t count = ::read(client->descriptor, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
    }
    // Zero means that the peer closed its end, and other errors are treated alike: the client
    // goes, along with any partial frame in its reader.
    if (count <= 0) {
        drop(serial);
        return;
    }
    client->reader.append(QByteArray(buffer, count));
    // One read may complete several frames or none; an unfinished one waits in the reader for more
    // bytes.
    while (auto payload = client->reader.next()) {
        client->frames.push_back(std::move(*payload));
    }
    if (client->reader.failed()) {
        qCWarning(HelperLog::listener(), "closing a connection that sent an oversized or empty frame");
        // Frames from the same read that came before the bad one are discarded unanswered with the
        // client.
        drop(serial);
        return;
    }
    if (!client->frames.empty()) {
        // Nothing more is read from this client until its frames are handled, one per turn.
        client->readNotifier->setEnabled(false);
        markReady(*client);
    }
}

void HelperSocketServer::markReady(Client& client) {
    if (client.queued) {
        return;
    }
    client.queued = true;
    m_ready.push_back(client.serial);
    // A timer (not a posted call, which some event loops run before anything else) returns to the event
    // loop between turns, so that the service's timers and the other sockets run in between.
    if (!m_turnTimer->isActive()) {
        m_turnTimer->start();
    }
}

void HelperSocketServer::serveTurn() {
    std::deque<quint64> turn;
    // Swapping the list out means that clients marked ready during this turn wait for the next
    // one. If A has three frames and B has one, the turns handle A1 and B1, then A2, then A3.
    turn.swap(m_ready);
    for (const quint64 serial : turn) {
        Client* client = find(serial);
        // A dropped client's serial is not taken out of the list, so it is skipped here.
        if (!client) {
            continue;
        }
        // Cleared before the frame is handled, or resume() could not queue the client again for
        // its next frame.
        client->queued = false;
        if (client->authorizing || client->frames.empty()) {
            continue;
        }
        // The payload is moved out first because handle() may drop the client and its queue while
        // the bytes are still in use.
        const QByteArray payload = std::move(client->frames.front());
        client->frames.pop_front();
        handle(*client, payload);
        // If the authority answered at once, answerAuthorized() has already resumed this client.
        // The second call does no harm: markReady() ignores a queued client, and enabling the
        // notifier twice changes nothing.
        resume(serial);
    }
}

void HelperSocketServer::resume(quint64 serial) {
    Client* client = find(serial);
    // While an answer is pending the client is neither queued nor read; answerAuthorized() calls
    // this again once the answer is in.
    if (!client || client->authorizing) {
        return;
    }
    if (!client->frames.empty()) {
        markReady(*client);
    } else {
        client->readNotifier->setEnabled(true);
    }
}

// The client may be destroyed when this returns, so the caller must not use the reference
// afterwards. Information and status are answered directly; hold and release first go to the
// authority.
void HelperSocketServer::handle(Client& client, const QByteArray& payload) {
    HelperRequest request;
    try {
        request = AwakeJSON::decode<HelperRequest>(payload);
    } catch (const AwakeCodingError& error) {
        qCWarning(HelperLog::listener(), "closing a connection that sent a malformed request: %s",
                  HelperLog::loggable(error.description()).toUtf8().constData());
        drop(client.serial);
        return;
    }
    switch (request.call) {
    case HelperCall::helperInfo: {
        HelperReply info;
        info.id = request.id;
        info.data = QString::fromUtf8(m_service.helperInfo());
        try {
            // Encoding finishes before send() is entered, so if it throws, the client still exists
            // and can be dropped.
            send(client, HelperFrame::encode(AwakeJSON::encode(info)));
        } catch (const AwakeCodingError&) {
            drop(client.serial);
        }
        return;
    }
    case HelperCall::status:
        reply(client, request.id, m_service.status(HelperCaller{client.credentials.uid}));
        return;
    case HelperCall::hold:
    case HelperCall::release: {
        // The client's later frames wait until the authority has answered for this one.
        client.authorizing = true;
        const quint64 serial = client.serial;
        QPointer<HelperSocketServer> self(this);
        // The answer may come before authorize() returns or long after. The callback therefore
        // holds its own copy of the request, the serial in place of the client, and a guarded
        // pointer to the server.
        m_authority.authorize(client.credentials, [self, serial, request](bool allowed) {
            if (self) {
                self->answerAuthorized(serial, request, allowed);
            }
        });
        return;
    }
    }
}

void HelperSocketServer::answerAuthorized(quint64 serial, const HelperRequest& request, bool allowed) {
    Client* client = find(serial);
    if (!client) {
        return;
    }
    // A client that hung up while the authority was asked is gone; its request is not carried out.
    pollfd entry{client->descriptor, POLLRDHUP, 0};
    // With reading switched off during the wait, a hang-up has gone unnoticed until now. The zero
    // timeout makes this a check without waiting.
    if (::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
        drop(serial);
        return;
    }
    client->authorizing = false;
    const HelperCaller caller{client->credentials.uid};
    if (!allowed) {
        m_refusedCalls->refused(QStringLiteral("user %1 (process %2) may not hold")
                                    .arg(client->credentials.uid)
                                    .arg(client->credentials.pid));
        // A refused caller still gets a reply, and its connection stays open for further requests.
        reply(*client, request.id, m_service.refusal(notAllowedMessage));
    } else if (request.call == HelperCall::hold) {
        reply(*client, request.id, m_service.hold(request.argument.value_or(QString()).toUtf8(), caller));
    } else {
        reply(*client, request.id, m_service.release(request.argument.value_or(QString()), caller));
    }
    // The reply may have dropped the client, which is why this goes by serial.
    resume(serial);
}

void HelperSocketServer::reply(Client& client, qint64 requestId, const HelperServiceReply& answer) {
    HelperReply message;
    message.id = requestId;
    if (answer.data) {
        message.data = QString::fromUtf8(*answer.data);
    }
    message.message = answer.message;
    try {
        send(client, HelperFrame::encode(AwakeJSON::encode(message)));
    } catch (const AwakeCodingError&) {
        drop(client.serial);
    }
}

void HelperSocketServer::send(Client& client, const QByteArray& frame) {
    client.outgoing.append(frame);
    // The new frame is counted before the socket is tried: with the default limit of 65536 bytes,
    // 60000 waiting and 6000 more drop the client.
    if (client.outgoing.size() > m_limits.maximumUnreadReplies) {
        qCWarning(HelperLog::listener(), "dropping a client that does not read its replies");
        drop(client.serial);
        return;
    }
    flush(client.serial);
}

void HelperSocketServer::flush(quint64 serial) {
    Client* client = find(serial);
    if (!client) {
        return;
    }
    while (!client->outgoing.isEmpty()) {
        // The socket may take only part of the buffer; the loop removes that part and tries the
        // rest. MSG_NOSIGNAL turns a vanished peer into an error return, where SIGPIPE could end
        // the daemon.
        const ssize_t count =
            ::send(client->descriptor, client->outgoing.constData(), client->outgoing.size(), MSG_NOSIGNAL);
        if (count > 0) {
            client->outgoing.remove(0, count);
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Made only when the socket first fills up; later stalls reuse it.
            if (!client->writeNotifier) {
                client->writeNotifier =
                    std::make_unique<QSocketNotifier>(client->descriptor, QSocketNotifier::Write);
                connect(client->writeNotifier.get(), &QSocketNotifier::activated, this,
                        [this, serial] { flush(serial); });
            }
            client->writeNotifier->setEnabled(true);
            return;
        }
        drop(serial);
        return;
    }
    if (client->writeNotifier) {
        // An idle socket is nearly always writable, so leaving this on with nothing to send would
        // wake the event loop without end.
        client->writeNotifier->setEnabled(false);
    }
}

// The one place where a client ends. An unknown serial is ignored, so a second call is harmless,
// but references to the client are dangling afterwards.
void HelperSocketServer::drop(quint64 serial) {
    const auto found = m_clients.find(serial);
    if (found == m_clients.end()) {
        return;
    }
    // The client leaves the map before anything else happens, so clientCount() is already lower
    // when the service is told.
    std::unique_ptr<Client> client = std::move(found->second);
    m_clients.erase(found);
    // The notifiers may be the senders of the signal being handled; let the event loop delete them.
    client->readNotifier->setEnabled(false);
    client->readNotifier.release()->deleteLater();
    if (client->writeNotifier) {
        client->writeNotifier->setEnabled(false);
        client->writeNotifier.release()->deleteLater();
    }
    ::close(client->descriptor);
    // Undoes the count made in admit(); removing the entry at zero keeps the table from growing
    // with every user ever seen.
    if (--m_connectionsPerUser[client->credentials.uid] <= 0) {
        m_connectionsPerUser.remove(client->credentials.uid);
    }
    m_service.connectionClosed();
}

} // namespace tolm
