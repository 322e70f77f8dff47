#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace tolm {

// A helper message or journal that could not be written or read; the description names the cause and
// is meant for logs, not for the user.
class AwakeCodingError : public std::exception {
public:
    explicit AwakeCodingError(QString description);

    const QString& description() const { return m_description; }
    const char* what() const noexcept override;

private:
    QString m_description;
    QByteArray m_utf8;
};

} // namespace tolm
