/*
 * Keeps the name and photo of the current owner and announces changes by signal. reset() sets the
 * owner and a new generation; refresh() loads the profile, then the photo, and compares the
 * generation after each wait, so an answer that belongs to an earlier state is dropped. The static
 * functions download a photo and shrink it.
 */
#include "TolmMac/Auth/ProfileStore.h"

#include "TolmCore/Text.h"
#include "TolmMac/Support/UserFacingError.h"

#include <QBuffer>
#include <QImageReader>
#include <QPointer>

namespace tolm {

namespace {

const QString photoFailed = QStringLiteral("The profile photo could not be loaded.");

} // namespace

ProfileStore::ProfileStore(Clock& clock, LoadImage loadImage, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_loadImage(std::move(loadImage))
    , m_generation(QUuid::createUuid()) {}

void ProfileStore::setName(std::optional<QString> name) {
    if (m_name != name) {
        m_name = std::move(name);
        Q_EMIT nameChanged();
    }
}

void ProfileStore::setImage(QImage image) {
    if (m_image.isNull() && image.isNull()) {
        return;
    }
    // Compares cache keys and not pixels, which is cheap; the same picture decoded again counts as
    // a change.
    if (m_image.cacheKey() != image.cacheKey()) {
        m_image = std::move(image);
        Q_EMIT imageChanged();
    }
}

void ProfileStore::reset(std::optional<QString> userId) {
    // The generation changes before any signal goes out, even for the same user, so a refresh
    // still waiting is already out of date.
    m_generation = QUuid::createUuid();
    if (m_owner != userId) {
        m_owner = std::move(userId);
        Q_EMIT ownerChanged();
    }
    setName(std::nullopt);
    setImage(QImage());
    m_imageURL.reset();
    m_nextRefresh.reset();
    // The new owner need not wait for the old load, whose finish() no longer matches the
    // generation and leaves this flag alone.
    m_loading = false;
}

QCoro::Task<void> ProfileStore::refresh(QString userId, bool force, Load load) {
    if (!m_owner || *m_owner != userId || m_loading) {
        co_return;
    }
    const qint64 now = m_clock.monotonicMilliseconds();
    if (!force && m_nextRefresh && now < *m_nextRefresh) {
        co_return;
    }
    const QUuid token = m_generation;
    m_loading = true;
    // Set before loading, so a failed load also uses up the interval. After a start at 10,000 ms,
    // unforced calls return at once until 70,000 ms.
    m_nextRefresh = now + spacingMilliseconds;
    QPointer self(this);
    // Clears the flag only for its own generation; otherwise an old refresh could unlock one
    // started after a reset.
    const auto finish = [&] {
        if (self && m_generation == token) {
            m_loading = false;
        }
    };
    const auto current = [&] { return self && m_generation == token && m_owner == userId; };

    std::optional<LoadResult> result;
    try {
        result = co_await load();
    } catch (const std::exception&) {
        // The profile shown stays until a later refresh loads it.
    }
    // An answer for a different user is dropped even when the generation still matches.
    if (!result || !current() || result->second.id != userId) {
        finish();
        co_return;
    }
    const auto& [profile, user] = *result;
    std::optional<QString> trimmed;
    if (profile && profile->name) {
        trimmed = Text::trimmedWhitespaceAndNewlines(*profile->name);
    }
    // A missing or blank profile name falls back to the sign-in record's name, which may itself be
    // absent.
    setName(trimmed && !trimmed->isEmpty() ? trimmed : user.name);

    const std::optional<QUrl> address =
        profile ? profile->photoURL(user.avatarURL, m_clock.nowMilliseconds()) : user.avatarURL;
    // The same address is loaded again only while there is no picture, which retries an earlier
    // failed download.
    if (address == m_imageURL && !m_image.isNull()) {
        finish();
        co_return;
    }
    // The old picture goes before the download starts, so it is not shown for the new address if
    // that download fails.
    if (address != m_imageURL) {
        m_imageURL = address;
        setImage(QImage());
    }
    if (!address) {
        finish();
        co_return;
    }
    std::optional<QImage> image;
    try {
        image = co_await m_loadImage(*address);
    } catch (const std::exception&) {
        // The picture stays empty until a later refresh loads it.
    }
    if (image && current() && m_imageURL == address) {
        setImage(std::move(*image));
    }
    finish();
}

ProfileStore::LoadImage ProfileStore::downloader(HttpTransport& transport) {
    // The returned loader can be kept longer than the transport, so each call checks that it still
    // exists.
    QPointer<HttpTransport> guard(&transport);
    return [guard](QUrl url) -> QCoro::Task<QImage> {
        if (!guard) {
            throw UserFacingError(photoFailed);
        }
        return downloadImage(*guard, std::move(url));
    };
}

QCoro::Task<QImage> ProfileStore::downloadImage(HttpTransport& transport, QUrl url) {
    HttpRequest request;
    request.url = url;
    request.idleTimeoutMilliseconds = 15'000;
    request.totalTimeoutMilliseconds = 20'000;
    request.maxResponseBytes = maxImageBytes;
    HttpResponse response;
    try {
        response = co_await transport.send(request);
    } catch (const HttpTransportError&) {
        throw UserFacingError(photoFailed);
    }
    if (!response.isSuccess()) {
        throw UserFacingError(photoFailed);
    }
    co_return thumbnail(response.body);
}

QImage ProfileStore::thumbnail(const QByteArray& bytes) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setDecideFormatFromContent(true);
    // The size comes from the header, so a large picture can be scaled while it is decoded. 4000
    // by 3000 becomes 256 by 192; the limit is square, so a later quarter turn still fits.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxImageSide || size.height() > maxImageSide)) {
        reader.setScaledSize(size.scaled(maxImageSide, maxImageSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        throw UserFacingError(photoFailed);
    }
    // Catches pictures whose size was not known before decoding.
    if (image.width() > maxImageSide || image.height() > maxImageSide) {
        image = image.scaled(maxImageSide, maxImageSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

} // namespace tolm
