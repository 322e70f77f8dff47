#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace tolm {

// A refused refresh-token grant: the HTTP status (0 without an HTTP reply) and the sentence of the
// sign-in error table. The auth service decides by the status whether the session has ended.
class AuthHTTPError : public std::exception {
public:
    AuthHTTPError(int status, QString message)
        : m_status(status)
        , m_message(std::move(message))
        , m_utf8(m_message.toUtf8()) {}

    int status() const { return m_status; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    int m_status;
    QString m_message;
    QByteArray m_utf8;
};

} // namespace tolm
