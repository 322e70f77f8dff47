#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace tolm {

// Base of every failure that reaches a caller with one finished sentence for the user.
class Error : public std::exception {
public:
    explicit Error(QString message);

    const QString& message() const { return m_message; }
    const char* what() const noexcept override;

private:
    QString m_message;
    QByteArray m_utf8;
};

// A cancelled operation carries no sentence; callers tell it apart from failure and show nothing.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override;
};

} // namespace tolm
