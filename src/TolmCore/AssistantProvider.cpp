/*
 * Ties each provider to its raw text and its shown name. The table has to stand before the calls
 * that use it, because a template specialization must be declared before its first use.
 */
#include "TolmCore/AssistantProvider.h"

#include "TolmCore/RawValue.h"

#include <array>
#include <utility>

namespace tolm {

template <> struct RawValueTable<AssistantProvider> {
    static constexpr std::array cases{
        std::pair{AssistantProvider::claude, QLatin1String("claude")},
        std::pair{AssistantProvider::codex, QLatin1String("codex")},
        std::pair{AssistantProvider::quib, QLatin1String("quib")},
    };
};

} // namespace tolm

namespace tolm::AssistantProviders {

const QList<AssistantProvider>& allCases() {
    static const QList<AssistantProvider> cases{AssistantProvider::claude, AssistantProvider::codex,
                                                AssistantProvider::quib};
    return cases;
}

QString rawValue(AssistantProvider provider) {
    // The tolm:: prefix matters: without it the call would pick this very function and recurse
    // without end.
    return tolm::rawValue(provider);
}

std::optional<AssistantProvider> fromRawValue(const QString& raw) {
    return tolm::fromRawValue<AssistantProvider>(raw);
}

QString displayName(AssistantProvider provider) {
    switch (provider) {
    case AssistantProvider::claude:
        return QStringLiteral("Claude");
    case AssistantProvider::codex:
        return QStringLiteral("Codex");
    case AssistantProvider::quib:
        return QStringLiteral("Zudivuv");
    }
    // Reaching this is undefined behaviour, so a new provider needs its own case above.
    Q_UNREACHABLE();
    return {};
}

} // namespace tolm::AssistantProviders
