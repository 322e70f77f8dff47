#pragma once

#include <QByteArray>
#include <QUrl>

#include <utility>

namespace tolm {

// What can be prepared as a chat attachment: a file chosen or dropped, or the bytes of a pasted image.
struct TolmChatAttachmentSource {
    enum class Kind { file, image };

    Kind kind = Kind::file;
    QUrl url;
    QByteArray bytes;

    static TolmChatAttachmentSource file(QUrl url) { return {Kind::file, std::move(url), {}}; }
    static TolmChatAttachmentSource image(QByteArray bytes) { return {Kind::image, {}, std::move(bytes)}; }

    friend bool operator==(const TolmChatAttachmentSource&, const TolmChatAttachmentSource&) = default;
};

} // namespace tolm
