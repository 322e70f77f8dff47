#pragma once

#include "TolmCore/PendingDecision.h"
#include "TolmMac/UI/Home/ProviderRowButton.h"

namespace tolm {

// The plain button of a waiting decision: its assistant's logo, its title and "Review".
class ApprovalReviewButton final : public ProviderRowButton {
    Q_OBJECT

public:
    explicit ApprovalReviewButton(const PendingDecision& decision, QWidget* parent = nullptr);
};

} // namespace tolm
