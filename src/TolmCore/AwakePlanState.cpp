/*
 * Builds the planner's verdicts and compares them. Each factory starts from a default idle state
 * and sets only the kind and the field that goes with it, leaving the other at its default.
 */
#include "TolmCore/AwakePlanState.h"

namespace tolm {

AwakePlanState AwakePlanState::hold(AwakePlan plan) {
    AwakePlanState state;
    state.m_kind = Kind::hold;
    state.m_plan = std::move(plan);
    return state;
}

AwakePlanState AwakePlanState::waiting(QString message) {
    AwakePlanState state;
    state.m_kind = Kind::waiting;
    state.m_message = std::move(message);
    return state;
}

AwakePlanState AwakePlanState::expired() {
    AwakePlanState state;
    state.m_kind = Kind::expired;
    return state;
}

// Compares only the field that belongs to the shared kind; idle and expired carry nothing, so
// equal kinds are enough.
bool operator==(const AwakePlanState& left, const AwakePlanState& right) {
    if (left.m_kind != right.m_kind) {
        return false;
    }
    switch (left.m_kind) {
    case AwakePlanState::Kind::hold:
        return left.m_plan == right.m_plan;
    case AwakePlanState::Kind::waiting:
        return left.m_message == right.m_message;
    case AwakePlanState::Kind::idle:
    case AwakePlanState::Kind::expired:
        return true;
    }
    return true;
}

} // namespace tolm
