/*
 * A blocking test client for the daemon's Unix socket. Requests are encoded as JSON, framed with a
 * length and written in full, while replies are read as a header followed by as many bytes as it
 * announces. Failures show up as false or an absent reply and not as exceptions, so tests can also
 * check refusals and closed connections. Each object owns one descriptor, connected in the
 * constructor and closed in the destructor.
 */
#pragma once

#include "TolmAwakeShared/AwakeJSON.h"
#include "TolmAwakeShared/HelperFrame.h"
#include "TolmAwakeShared/HelperMessage.h"

#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tolm::testing {

// A client of the daemon's socket speaking the framed protocol, blocking with a real-time limit.
class HelperSocketClient {
public:
    static constexpr int realTimeLimit = 20000; // milliseconds; generous, the daemon answers at once

    explicit HelperSocketClient(const QString& path) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = path.toLocal8Bit();
        // At most sizeof sun_path - 1 bytes are copied into the zeroed structure, so the path
        // stays null-terminated; a longer one is cut off.
        std::memcpy(address.sun_path, bytes.constData(),
                    std::min<size_t>(bytes.size(), sizeof address.sun_path - 1));
        m_connected = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~HelperSocketClient() { ::close(m_fd); }
    // A copy would close the same descriptor a second time.
    HelperSocketClient(const HelperSocketClient&) = delete;
    HelperSocketClient& operator=(const HelperSocketClient&) = delete;

    bool connected() const { return m_connected; }
    int descriptor() const { return m_fd; }

    // False when the daemon stopped taking bytes (it closed the connection).
    bool sendRaw(const QByteArray& bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
            // connection into an error return where SIGPIPE would end the test process.
            const ssize_t count = ::send(m_fd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count <= 0) {
                return false;
            }
            sent += count;
        }
        return true;
    }

    bool request(HelperCall call) { return send(HelperRequest{++m_nextId, call, std::nullopt}); }
    bool request(HelperCall call, const QString& argument) {
        HelperRequest request{++m_nextId, call, std::nullopt};
        request.argument = argument;
        return send(request);
    }

    // The next reply, or absent when the daemon closed the connection or said nothing in time.
    std::optional<HelperReply> receive(int timeoutMilliseconds = realTimeLimit) {
        const auto header = readExactly(HelperFrame::headerSize, timeoutMilliseconds);
        if (!header) {
            return std::nullopt;
        }
        const quint32 length = qFromBigEndian<quint32>(header->constData());
        // The time limit applies to each wait for data and not to the whole reply. A length of 0
        // gives an empty payload without waiting.
        const auto payload = readExactly(length, timeoutMilliseconds);
        if (!payload) {
            return std::nullopt;
        }
        return AwakeJSON::decode<HelperReply>(*payload);
    }

    std::optional<HelperReply> call(HelperCall call) {
        // The result is ignored because a failed send also shows up as an absent reply. Replies
        // are not matched by id, so any earlier ones must have been read first.
        request(call);
        return receive();
    }
    std::optional<HelperReply> call(HelperCall call, const QString& argument) {
        request(call, argument);
        return receive();
    }

    // True only when the daemon closed the connection; a reply or silence until the limit is no close.
    bool closedByPeer(int timeoutMilliseconds = realTimeLimit) {
        pollfd entry{m_fd, POLLIN, 0};
        if (::poll(&entry, 1, timeoutMilliseconds) <= 0) {
            return false;
        }
        char byte = 0;
        const ssize_t count = ::recv(m_fd, &byte, 1, MSG_DONTWAIT);
        // A count of 0 is an orderly close, and ECONNRESET can appear when the daemon closes with
        // unread data. A waiting reply gives 1 and loses its first byte here, so receive() cannot
        // follow.
        return count == 0 || (count < 0 && errno == ECONNRESET);
    }

private:
    bool send(const HelperRequest& request) {
        return sendRaw(HelperFrame::encode(AwakeJSON::encode(request)));
    }

    std::optional<QByteArray> readExactly(qsizetype size, int timeoutMilliseconds) {
        QByteArray bytes;
        while (bytes.size() < size) {
            pollfd entry{m_fd, POLLIN, 0};
            if (::poll(&entry, 1, timeoutMilliseconds) <= 0) {
                return std::nullopt;
            }
            char buffer[65536];
            // Never asks for more than is still missing, so the next frame stays in the socket. A
            // payload of 70000 bytes takes at least two reads, up to 65536 and then the rest.
            const ssize_t count =
                ::recv(m_fd, buffer, std::min<qsizetype>(sizeof buffer, size - bytes.size()), 0);
            if (count <= 0) {
                return std::nullopt;
            }
            bytes.append(buffer, count);
        }
        return bytes;
    }

    int m_fd = -1;
    bool m_connected = false;
    qint64 m_nextId = 0;
};

} // namespace tolm::testing
