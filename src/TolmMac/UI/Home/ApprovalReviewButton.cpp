/*
 * Fills a provider row button from a pending decision, and gives it an accessible name that joins
 * the action and the title, with the assistant's name as description.
 */
#include "TolmMac/UI/Home/ApprovalReviewButton.h"

namespace tolm {

ApprovalReviewButton::ApprovalReviewButton(const PendingDecision& decision, QWidget* parent)
    : ProviderRowButton(decision.provider, decision.decision.title,
                        {QStringLiteral("Review"), Theme::Name::accent, QFont::Medium, 0}, parent) {
    setAccessibleName(QStringLiteral("Review: ") + decision.decision.title);
    setAccessibleDescription(AssistantProviders::displayName(decision.provider));
}

} // namespace tolm
