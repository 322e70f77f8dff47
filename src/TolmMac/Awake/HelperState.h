#pragma once

#include <QString>

namespace tolm {

// Whether lid-closed mode can use the helper daemon from this copy of the application.
class HelperState {
public:
    enum class Kind { unavailable, notRegistered, requiresApproval, enabled };

    static inline const QString notInstalledMessage =
        QStringLiteral("Run the installed copy of Tolm to use lid-closed mode.");
    static inline const QString missingHelperMessage =
        QStringLiteral("This computer is missing the Tolm helper. Reinstall the Tolm package.");

    HelperState() = default;
    static HelperState unavailable(QString message) {
        return HelperState(Kind::unavailable, std::move(message));
    }
    static HelperState notRegistered() { return HelperState(Kind::notRegistered, {}); }
    static HelperState requiresApproval() { return HelperState(Kind::requiresApproval, {}); }
    static HelperState enabled() { return HelperState(Kind::enabled, {}); }

    Kind kind() const { return m_kind; }
    // The finished sentence for the user; meaningful only for `unavailable`.
    const QString& message() const { return m_message; }

    friend bool operator==(const HelperState&, const HelperState&) = default;

private:
    HelperState(Kind kind, QString message)
        : m_kind(kind)
        , m_message(std::move(message)) {}

    Kind m_kind = Kind::notRegistered;
    QString m_message;
};

} // namespace tolm
