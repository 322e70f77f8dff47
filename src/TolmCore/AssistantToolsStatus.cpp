/*
 * Turns the connector's setup records into one status row per provider. The rows method walks the
 * providers in their fixed order, picks the record whose provider text matches, and hands it to
 * stateOf along with whether the tool is installed. That function is a chain of early returns, so
 * the order of its checks decides which state wins. No state is kept between calls.
 */
#include "TolmCore/AssistantToolsStatus.h"

#include "TolmCore/Text.h"

namespace tolm {

namespace {

QString appNameOf(AssistantProvider provider) {
    switch (provider) {
    case AssistantProvider::claude:
        return QStringLiteral("Claude Code");
    case AssistantProvider::codex:
        return QStringLiteral("Codex");
    case AssistantProvider::quib:
        return QStringLiteral("Zudivuv");
    }
    Q_UNREACHABLE();
    return {};
}

bool isTrue(const std::optional<bool>& flag) {
    return flag.value_or(false);
}

// A configured record never reaches the installed check or the failure texts, so an error beside
// it matters only for Codex waiting on a reload.
AssistantToolsStatus::State stateOf(const ConnectorIntegrationSetup& setup, AssistantProvider provider,
                                    bool installed) {
    using State = AssistantToolsStatus::State;
    if (isTrue(setup.configured)) {
        // Live verification outranks the changed and needsReload flags below.
        if (isTrue(setup.liveVerified)) {
            return State::ready();
        }
        if (provider == AssistantProvider::claude) {
            return isTrue(setup.changed) ? State::restartOpenSessions() : State::ready();
        }
        // Codex with needsReload set shows loading while there is no error, and asks for a restart
        // once one is present.
        if (provider == AssistantProvider::codex && isTrue(setup.needsReload)) {
            return setup.error ? State::restartOpenSessions() : State::loading();
        }
        return State::ready();
    }
    if (!installed) {
        return State::notInstalled();
    }
    // A missing error and one of only white space both end in the general failure text.
    const QString message = Text::trimmedWhitespaceAndNewlines(setup.error.value_or(QString()));
    if (message.isEmpty()) {
        return State::failed(QStringLiteral("Tolm could not add its tools. Try again."));
    }
    if (message.contains(QStringLiteral("could not be found"))) {
        return State::failed(QStringLiteral("Tolm could not find ") + appNameOf(provider) +
                             QStringLiteral(". Try again."));
    }
    return State::failed(message);
}

} // namespace

QString AssistantToolsStatus::appName() const {
    return appNameOf(provider);
}

QList<AssistantToolsStatus>
AssistantToolsStatus::rows(const std::optional<QList<ConnectorIntegrationSetup>>& setups,
                           const QList<AssistantProvider>& installed) {
    QList<AssistantToolsStatus> result;
    if (!setups) {
        return result;
    }
    for (AssistantProvider provider : AssistantProviders::allCases()) {
        const QString raw = AssistantProviders::rawValue(provider);
        // Keeps scanning after a match, so a later duplicate replaces an earlier one. The pointer
        // refers into the caller's list, which outlives the loop.
        const ConnectorIntegrationSetup* last = nullptr;
        for (const ConnectorIntegrationSetup& setup : *setups) {
            if (setup.provider == raw) {
                last = &setup;
            }
        }
        if (last) {
            result.append({provider, stateOf(*last, provider, installed.contains(provider))});
        }
    }
    return result;
}

} // namespace tolm
