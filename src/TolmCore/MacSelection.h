#pragma once

#include <QString>

namespace tolm {

// The session that receives one provider's prompts.
struct MacSelection {
    QString deviceId;
    QString sessionId;

    friend bool operator==(const MacSelection&, const MacSelection&) = default;
};

} // namespace tolm
