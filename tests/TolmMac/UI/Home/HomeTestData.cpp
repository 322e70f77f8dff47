/*
 * Builds link states and setup snapshots for tests of the Home widgets. failed() starts from
 * running(), so both stand at the pairing stage with the same three stages behind it and differ in
 * the running flag and the error. That lets a test compare how a widget draws the same position
 * before and after a failure.
 */
#include "HomeTestData.h"

namespace tolm::HomeTestData {

using Kind = LinkState::Kind;

const QList<NamedLink>& allLinks() {
    static const QList<NamedLink> links{
        {"waitingWithCode", LinkState::waitingForApproval(QStringLiteral("4821"))},
        {"waitingWithoutCode", LinkState::waitingForApproval(std::nullopt)},
        {"unknown", LinkState::of(Kind::unknown)},
        {"notInstalled", LinkState::of(Kind::notInstalled)},
        {"notLinked", LinkState::of(Kind::notLinked)},
        {"linkedElsewhere", LinkState::of(Kind::linkedElsewhere)},
        {"stopped", LinkState::of(Kind::stopped)},
        {"connecting", LinkState::of(Kind::connecting)},
        {"connected", LinkState::of(Kind::connected)},
        {"signInAgain", LinkState::of(Kind::signInAgain)},
    };
    return links;
}

SetupProgress running() {
    SetupProgress setup;
    setup.running = true;
    setup.reached = {ConnectorSetupStage::download, ConnectorSetupStage::verifyPackage,
                     ConnectorSetupStage::install};
    setup.current = ConnectorSetupStage::pair;
    return setup;
}

SetupProgress failed(const QString& error) {
    SetupProgress setup = running();
    setup.running = false;
    setup.error = error;
    return setup;
}

SetupProgress finished() {
    SetupProgress setup;
    // One reached stage is enough here: a checklist that shows seven done marks for this value
    // must take them from the finished flag.
    setup.reached = {ConnectorSetupStage::download};
    setup.finished = true;
    return setup;
}

} // namespace tolm::HomeTestData
