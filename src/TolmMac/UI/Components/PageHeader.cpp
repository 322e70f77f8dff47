/*
 * Lays out the title and optional subtitle in a column that takes the spare width, with the
 * trailing controls in a second column beside it. Everything is arranged once, in the constructor.
 */
#include "TolmMac/UI/Components/PageHeader.h"

#include "TolmMac/UI/Components/ThemedLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolm {

PageHeader::PageHeader(const QString& title, const std::optional<QString>& subtitle, QWidget* trailing,
                       QWidget* parent)
    : QWidget(parent)
    , m_title(new ThemedLabel(title, 22, Theme::Name::ink, QFont::DemiBold)) {
    m_title->setObjectName(QStringLiteral("pageHeader.title"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_title);
    // An empty string still creates a label; only an absent value leaves m_subtitle null.
    if (subtitle.has_value()) {
        m_subtitle = new ThemedLabel(*subtitle, 13, Theme::Name::secondary);
        m_subtitle->setObjectName(QStringLiteral("pageHeader.subtitle"));
        m_subtitle->setWordWrap(true);
        texts->addWidget(m_subtitle);
    }
    row->addLayout(texts, 1);
    if (trailing != nullptr) {
        // Centre the controls on the title's first line.
        const int line = QFontMetrics(m_title->font()).height();
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->addSpacing(std::max(0, (line - trailing->sizeHint().height()) / 2));
        column->addWidget(trailing, 0, Qt::AlignRight);
        // Takes up the extra height of a wrapped subtitle, keeping the controls at the top.
        column->addStretch(1);
        row->addLayout(column);
    }
}

} // namespace tolm
