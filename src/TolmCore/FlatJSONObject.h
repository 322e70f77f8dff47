#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tolm {

// A JSON object whose members are all strings, read without building a document. Anything else (another
// value type, an escaped or repeated key, a lone surrogate, bytes after the object) gives nothing and is left
// to QJsonDocument, so a reading never differs from the full parser's; it is only faster.
class FlatJSONObject {
public:
    using Member = std::pair<QByteArray, QString>;

    // `utf8` must be valid UTF-8.
    static std::optional<FlatJSONObject> parse(QByteArrayView utf8);

    // In the order they appear.
    const QList<Member>& members() const { return m_members; }

private:
    QList<Member> m_members;
};

} // namespace tolm
