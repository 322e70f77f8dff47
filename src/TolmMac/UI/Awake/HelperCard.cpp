/*
 * Shows why the helper is not ready and, when approval is what is lacking, offers two buttons to
 * resolve it. The state comes from AwakeControls: each of its change signals leads to `refresh()`,
 * which rewrites the texts and button visibility from the current helper state. The first button
 * only emits `settingsRequested`, leaving the response to the card's owner. The second starts an
 * asynchronous status check, whose failure is reported through `checkFailed`.
 */
#include "TolmMac/UI/Awake/HelperCard.h"

#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/UI/Awake/AwakeControls.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/TintedPanel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace tolm {

// The labels and buttons are created without a parent; adding them to the panel's layout gives
// them one, and with it an owner.
HelperCard::HelperCard(AwakeControls& controls, QWidget* parent)
    : QWidget(parent)
    , m_controls(controls)
    , m_title(new ThemedLabel({}, 14, Theme::Name::ink, QFont::DemiBold))
    , m_message(new ThemedLabel({}, 12.5, Theme::Name::secondary))
    , m_openButton(new PrimaryButton(QStringLiteral("Show How")))
    , m_checkButton(new SecondaryButton(QStringLiteral("Check Again"))) {
    setObjectName(QStringLiteral("awake.helperCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new TintedPanel({Theme::Name::accent, 0.08, Theme::Name::accent, 0.3, 14});
    outer->addWidget(panel);

    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(14);
    row->addWidget(new SymbolView(QStringLiteral("lock.shield"), 22, Theme::Name::accent), 0,
                   Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title->setObjectName(QStringLiteral("awake.helper.title"));
    m_message->setObjectName(QStringLiteral("awake.helper.message"));
    m_message->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    row->addLayout(texts, 1);
    m_openButton->setObjectName(QStringLiteral("awake.helper.openSettings"));
    m_checkButton->setObjectName(QStringLiteral("awake.helper.checkAgain"));
    row->addWidget(m_openButton, 0, Qt::AlignVCenter);
    row->addWidget(m_checkButton, 0, Qt::AlignVCenter);

    connect(m_openButton, &QAbstractButton::clicked, this, &HelperCard::settingsRequested);
    connect(m_checkButton, &QAbstractButton::clicked, this, &HelperCard::checkAgain);
    // All slices lead to the same full refresh, so the card need not know which one carries the
    // helper state.
    for (const AwakeControls::Slice slice : AwakeControls::slices()) {
        connect(&m_controls, slice, this, &HelperCard::refresh);
    }
    // The signals report only later changes, so the first texts have to be set here.
    refresh();
}

QString HelperCard::title() const {
    return m_title->text();
}

QString HelperCard::message() const {
    return m_message->text();
}

// Approval has fixed texts and both buttons. Any other state falls to the second branch, with the
// state's own message and no buttons, even if the helper is fine; showing the card at the right
// time is up to its owner.
void HelperCard::refresh() {
    const HelperState state = m_controls.helperState();
    const bool approval = state.kind() == HelperState::Kind::requiresApproval;
    if (approval) {
        m_title->setText(approvalTitle);
        m_message->setText(approvalMessage);
    } else {
        m_title->setText(QStringLiteral("Lid-closed mode is unavailable"));
        m_message->setText(state.message());
    }
    // Set again on each refresh so that assistive technology hears the same words as are on
    // screen.
    setAccessibleName(m_title->text());
    setAccessibleDescription(m_message->text());
    m_openButton->setVisible(approval);
    m_checkButton->setVisible(approval);
}

// The card may be destroyed while the check is suspended, so the coroutine holds it through a
// QPointer. It reaches the controls by a plain pointer, which must stay valid until the check
// ends.
void HelperCard::checkAgain() {
    runDetached(this, [self = QPointer<HelperCard>(this), controls = &m_controls]() -> QCoro::Task<> {
        QString failure;
        try {
            co_await controls->refreshHelperStatus();
            // Success emits nothing from here; the card's texts change only through the controls'
            // signals.
            co_return;
        } catch (const std::exception& error) {
            // The text is copied because the exception object is gone once the handler ends,
            // before the signal is emitted.
            failure = QString::fromUtf8(error.what());
        }
        if (self) {
            Q_EMIT self->checkFailed(failure);
        }
    });
}

} // namespace tolm
