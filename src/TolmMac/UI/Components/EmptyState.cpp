/*
 * Builds a column of symbol, title and wrapped message once, in the constructor; the layouts do
 * the centring from then on.
 */
#include "TolmMac/UI/Components/EmptyState.h"

#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolm {

// The labels start without a parent; adding them to the layouts makes them children of this
// widget, which then deletes them.
EmptyState::EmptyState(const QString& symbol, const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent)
    , m_title(new ThemedLabel(title, 15, Theme::Name::ink, QFont::DemiBold))
    , m_message(new ThemedLabel(message, 13, Theme::Name::secondary)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 32, 32, 32);
    outer->setSpacing(10);
    outer->addStretch(1);
    auto* picture = new SymbolView(symbol, 28, Theme::Name::tertiary, QFont::Light);
    outer->addWidget(picture, 0, Qt::AlignHCenter);
    m_title->setAlignment(Qt::AlignHCenter);
    outer->addWidget(m_title, 0, Qt::AlignHCenter);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWordWrap(true);
    // At a width of 500 the margins leave 436; the message stops at 360 and the two side stretches
    // share the other 76.
    m_message->setMaximumWidth(messageMaximumWidth);
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    // The message takes up to its maximum width before the margins grow.
    centred->addWidget(m_message, 100);
    centred->addStretch(1);
    outer->addLayout(centred);
    outer->addStretch(1);
}

} // namespace tolm
