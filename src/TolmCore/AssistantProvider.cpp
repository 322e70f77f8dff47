#include "TolmCore/AssistantProvider.h"

namespace tolm::AssistantProviders {

const QList<AssistantProvider>& allCases() {
    static const QList<AssistantProvider> cases{AssistantProvider::claude, AssistantProvider::codex,
                                                AssistantProvider::quib};
    return cases;
}

QString rawValue(AssistantProvider provider) {
    switch (provider) {
    case AssistantProvider::claude:
        return QStringLiteral("claude");
    case AssistantProvider::codex:
        return QStringLiteral("codex");
    case AssistantProvider::quib:
        return QStringLiteral("quib");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<AssistantProvider> fromRawValue(const QString& raw) {
    for (AssistantProvider provider : allCases()) {
        if (rawValue(provider) == raw) {
            return provider;
        }
    }
    return std::nullopt;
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
    Q_UNREACHABLE();
    return {};
}

} // namespace tolm::AssistantProviders
