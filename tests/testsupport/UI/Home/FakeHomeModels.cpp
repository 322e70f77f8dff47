/*
 * Setters and recorders behind the home views' fakes. A setter compares, stores and then emits, so
 * a slot that reads the model back already sees the new value, and setting an equal value is
 * silent. The commands change no feed; they only append a line to calls.
 */
#include "testsupport/UI/Home/FakeHomeModels.h"

namespace tolm {

namespace {

// The signal comes as a member pointer of HomeFeed, where it is declared, so one body serves the
// feed's single-value setters.
template <typename T, typename Signal> void assign(HomeFeed* feed, T& field, const T& value, Signal changed) {
    if (field != value) {
        field = value;
        Q_EMIT(feed->*changed)();
    }
}

} // namespace

void FakeHomeFeed::setLink(const LinkState& link) {
    assign(this, m_link, link, &HomeFeed::linkChanged);
}

void FakeHomeFeed::setSetup(const SetupProgress& setup) {
    assign(this, m_setup, setup, &HomeFeed::setupChanged);
}

void FakeHomeFeed::setThisDevice(const std::optional<MacDevice>& device) {
    assign(this, m_thisDevice, device, &HomeFeed::thisDeviceChanged);
}

void FakeHomeFeed::setSnapshotError(const std::optional<QString>& error) {
    assign(this, m_snapshotError, error, &HomeFeed::snapshotErrorChanged);
}

void FakeHomeFeed::setUser(bool signedIn, const std::optional<QString>& email) {
    // Both values are stored before the one userChanged, so no slot sees the new sign-in state
    // with the old email.
    if (m_signedIn != signedIn || m_userEmail != email) {
        m_signedIn = signedIn;
        m_userEmail = email;
        Q_EMIT userChanged();
    }
}

void FakeHomeFeed::setPendingDecisions(const QList<PendingDecision>& pending) {
    assign(this, m_pending, pending, &HomeFeed::pendingDecisionsChanged);
}

void FakeHomeFeed::setThisMacSessions(const QList<MacSession>& sessions) {
    assign(this, m_sessions, sessions, &HomeFeed::thisMacSessionsChanged);
}

void FakeHomeCommands::open(const MacSession& session) {
    calls.append(QStringLiteral("open ") + session.conversationKey());
}

void FakeHomeCommands::review(const PendingDecision& decision) {
    calls.append(QStringLiteral("review ") + decision.id());
}

void FakeHomeCommands::showPage(AppPage page) {
    calls.append(QStringLiteral("page ") + AppPages::rawValue(page));
}

void FakeHomeAwake::save(const AwakeSettings& settings) {
    // Recorded before the settings are applied, so a slot on settingsChanged already finds the
    // save. Saving equal settings is still recorded but emits nothing.
    calls.append(QStringLiteral("save"));
    saved.append(settings);
    setSettings(settings);
}

void FakeHomeAwake::setSettings(const AwakeSettings& settings) {
    if (!(m_settings == settings)) {
        m_settings = settings;
        Q_EMIT settingsChanged();
    }
}

void FakeHomeAwake::setHolding(bool holding) {
    if (m_holding != holding) {
        m_holding = holding;
        Q_EMIT holdingChanged();
    }
}

void FakeHomeAwake::setRemaining(std::optional<double> remaining) {
    // A value already placed by setRemainingQuietly counts as unchanged, so repeating it here
    // emits nothing. A real change is announced through heldSinceChanged.
    if (m_remaining != remaining) {
        m_remaining = remaining;
        Q_EMIT heldSinceChanged();
    }
}

} // namespace tolm
