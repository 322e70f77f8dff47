#pragma once

#include "TolmCore/AwakePlan.h"

#include <QString>

namespace tolm {

// The planner's verdict: hold as planned, wait (with the reason for the user), nothing to do, or the timed
// period is over.
class AwakePlanState {
public:
    enum class Kind { hold, waiting, idle, expired };

    AwakePlanState() = default;
    static AwakePlanState hold(AwakePlan plan);
    static AwakePlanState waiting(QString message);
    static AwakePlanState idle() { return AwakePlanState(); }
    static AwakePlanState expired();

    Kind kind() const { return m_kind; }
    // Meaningful only for `hold`.
    const AwakePlan& plan() const { return m_plan; }
    // Meaningful only for `waiting`.
    const QString& message() const { return m_message; }

    friend bool operator==(const AwakePlanState& left, const AwakePlanState& right);

private:
    Kind m_kind = Kind::idle;
    AwakePlan m_plan;
    QString m_message;
};

} // namespace tolm
