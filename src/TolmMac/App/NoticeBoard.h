#pragma once

#include "TolmMac/App/Notice.h"

#include <QObject>

#include <optional>

namespace tolm {

// The one notice the main window shows; a newer notice replaces it.
class NoticeBoard final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::optional<Notice>& notice() const { return m_notice; }
    // Also how the window dismisses it (with nothing).
    void setNotice(std::optional<Notice> notice);
    void show(Notice::Tone tone, const QString& text) { setNotice(Notice::make(tone, text)); }

Q_SIGNALS:
    void noticeChanged();

private:
    std::optional<Notice> m_notice;
};

} // namespace tolm
