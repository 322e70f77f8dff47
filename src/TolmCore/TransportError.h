#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace tolm {

// A message that did not get through whole: no reply came, or a message could not be written or read. It
// carries no sentence for the user; whoever catches it says once what it means there. The description is
// for logs.
class TransportError : public std::exception {
public:
    explicit TransportError(QString description);

    const QString& description() const { return m_description; }
    const char* what() const noexcept override;

private:
    QString m_description;
    QByteArray m_utf8;
};

} // namespace tolm
