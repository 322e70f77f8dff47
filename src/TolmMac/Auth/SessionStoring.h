#pragma once

#include <QByteArray>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolm {

// Where the signed-in session is kept between launches: one opaque blob per store. The system's secret
// store answers asynchronously, so the operations are coroutines; the auth service runs them one at a time.
class SessionStoring {
public:
    virtual ~SessionStoring() = default;

    // The blob, or nothing when there is none. Fails with a UserFacingError when the store cannot be asked
    // (no secret service, a locked or refused keyring): "Tolm could not read your sign-in from the keychain
    // (<status>).".
    virtual QCoro::Task<std::optional<QByteArray>> read() = 0;
    // Replaces the blob. Fails with a UserFacingError: "Tolm could not save your sign-in to the keychain
    // (<status>).".
    virtual QCoro::Task<void> write(QByteArray blob) = 0;
    // Removes the blob; reports nothing.
    virtual QCoro::Task<void> remove() = 0;
};

} // namespace tolm
