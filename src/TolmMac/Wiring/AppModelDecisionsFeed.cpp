/*
 * Hands the decisions views the model's waiting decisions and the state of their answers, read
 * anew on each call. Answers on their way and failed answers share the one inboxChanged signal, so
 * a listener has to read both again when it fires.
 */
#include "TolmMac/Wiring/AppModelDecisionsFeed.h"

#include "TolmMac/App/AppModel.h"

namespace tolm {

AppModelDecisionsFeed::AppModelDecisionsFeed(AppModel& model, QObject* parent)
    : DecisionsFeed(parent)
    , m_model(model) {
    connect(&model, &AppModel::pendingDecisionsChanged, this, &DecisionsFeed::pendingDecisionsChanged);
    connect(&model, &AppModel::answeringInboxChanged, this, &DecisionsFeed::inboxChanged);
    connect(&model, &AppModel::inboxErrorsChanged, this, &DecisionsFeed::inboxChanged);
}

QList<PendingDecision> AppModelDecisionsFeed::pendingDecisions() const {
    return m_model.pendingDecisions();
}

QSet<QString> AppModelDecisionsFeed::answeringInbox() const {
    return m_model.answeringInbox();
}

QMap<QString, QString> AppModelDecisionsFeed::inboxErrors() const {
    const QHash<QString, QString>& errors = m_model.inboxErrors();
    // The hash has no dependable order; copying into a map sorts by key, so errors stored under b
    // and a come out as a, then b.
    QMap<QString, QString> sorted;
    for (auto error = errors.cbegin(); error != errors.cend(); ++error) {
        sorted.insert(error.key(), error.value());
    }
    return sorted;
}

} // namespace tolm
