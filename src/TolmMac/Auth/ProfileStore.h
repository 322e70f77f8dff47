#pragma once

#include "TolmCore/Clock.h"
#include "TolmMac/Auth/AccountProfile.h"
#include "TolmMac/Auth/AuthUser.h"
#include "TolmMac/Support/HttpTransport.h"

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

namespace tolm {

// What the application shows of the signed-in account beyond the sign-in record: the name chosen in the
// service's profile and the profile photo, downloaded once and scaled down. Used on the GUI thread; a reset
// for another user (or for none) makes every refresh still running write nothing.
class ProfileStore : public QObject {
    Q_OBJECT

public:
    using LoadImage = std::function<QCoro::Task<QImage>(QUrl)>;
    using LoadResult = std::pair<std::optional<AccountProfile>, AuthUser>;
    using Load = std::function<QCoro::Task<LoadResult>()>;

    ProfileStore(Clock& clock, LoadImage loadImage, QObject* parent = nullptr);

    const std::optional<QString>& name() const { return m_name; }
    const QImage& image() const { return m_image; }
    const std::optional<QString>& owner() const { return m_owner; }

    void reset(std::optional<QString> userId);
    // Never fails. Runs only for the owner, one at a time, and without force at most once a minute.
    QCoro::Task<void> refresh(QString userId, bool force, Load load);

    // The photo loader of the application: a plain GET through the transport.
    static LoadImage downloader(HttpTransport& transport);
    static QCoro::Task<QImage> downloadImage(HttpTransport& transport, QUrl url);
    // The first image of the bytes, oriented, at most `maxImageSide` pixels on its longer side.
    static QImage thumbnail(const QByteArray& bytes);

    static constexpr qint64 spacingMilliseconds = 60'000;
    static constexpr qint64 maxImageBytes = 5 * 1024 * 1024;
    static constexpr int maxImageSide = 256;

Q_SIGNALS:
    void nameChanged();
    void imageChanged();
    void ownerChanged();

private:
    void setName(std::optional<QString> name);
    void setImage(QImage image);

    Clock& m_clock;
    LoadImage m_loadImage;
    std::optional<QString> m_name;
    QImage m_image;
    std::optional<QString> m_owner;
    QUuid m_generation;
    bool m_loading = false;
    std::optional<qint64> m_nextRefresh;
    std::optional<QUrl> m_imageURL;
};

} // namespace tolm
