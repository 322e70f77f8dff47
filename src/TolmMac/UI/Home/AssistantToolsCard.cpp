/*
 * Builds the card's heading once and fills the list below it from the feed, at the start and on
 * each toolsChanged. render reads the whole report, reuses the rows whose provider is still in it,
 * makes rows for new providers and retires the rest. The list layout is the only record of the
 * current rows, and rows reads them back from it.
 */
#include "TolmMac/UI/Home/AssistantToolsCard.h"

#include "TolmMac/UI/Components/Card.h"
#include "TolmMac/UI/Components/Divider.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Home/AssistantToolsFeed.h"
#include "TolmMac/UI/Home/AssistantToolsRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace tolm {

AssistantToolsCard::AssistantToolsCard(AssistantToolsFeed& feed, QWidget* parent)
    : QWidget(parent)
    , m_feed(feed) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(18, this);
    m_card = card;
    outer->addWidget(card);
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(12);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(
        new SymbolView(QStringLiteral("puzzlepiece.extension"), 14, Theme::Name::secondary, card), 0,
        Qt::AlignVCenter);
    title->addWidget(new ThemedLabel(QStringLiteral("AI apps"), 14, Theme::Name::ink, QFont::DemiBold, card),
                     0, Qt::AlignVCenter);
    title->addStretch(1);
    heading->addLayout(title);
    auto* subtitle =
        new ThemedLabel(QStringLiteral("Tolm adds its tools to Claude Code and Codex on this Mac."), 12.5,
                        Theme::Name::secondary, QFont::Normal, card);
    subtitle->setWordWrap(true);
    heading->addWidget(subtitle);
    layout->addLayout(heading);

    m_list = new QVBoxLayout;
    m_list->setSpacing(0);
    layout->addLayout(m_list);

    setAccessibleName(QStringLiteral("AI apps"));
    connect(&m_feed, &AssistantToolsFeed::toolsChanged, this, &AssistantToolsCard::render);
    // The signal reports only later changes, so the first fill happens here, once m_card and
    // m_list exist.
    render();
}

QList<AssistantToolsRow*> AssistantToolsCard::rows() const {
    QList<AssistantToolsRow*> rows;
    for (int index = 0; index < m_list->count(); ++index) {
        // Dividers sit in the same layout; the cast passes over them.
        if (auto* row = qobject_cast<AssistantToolsRow*>(m_list->itemAt(index)->widget())) {
            rows.append(row);
        }
    }
    return rows;
}

void AssistantToolsCard::render() {
    const QList<AssistantToolsStatus> tools = m_feed.tools();
    setVisible(!tools.isEmpty());
    // Rows keep their identity by provider, so a retry under way survives a new report.
    QList<AssistantToolsRow*> kept = rows();
    // Empties the layout after the rows were collected from it. Deleting a layout item does not
    // delete its widget, so the rows live on as children of the card, while the dividers are
    // deleted because the loop below makes new ones.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && !qobject_cast<AssistantToolsRow*>(widget)) {
            delete widget;
        }
        delete item;
    }
    QWidget* card = m_card;
    for (const AssistantToolsStatus& tool : tools) {
        // Puts a divider before each row but the first: three tools give row, divider, row,
        // divider, row.
        if (!m_list->isEmpty()) {
            auto* divider = new Divider(Qt::Horizontal, card);
            m_list->addWidget(divider);
        }
        auto found = std::find_if(kept.begin(), kept.end(), [&tool](AssistantToolsRow* row) {
            return row->provider() == tool.provider;
        });
        AssistantToolsRow* row = nullptr;
        if (found != kept.end()) {
            row = *found;
            // Taking the row out of kept means that whatever remains after the loop has no tool
            // left in the report. It also keeps one widget from being added twice if a provider
            // were listed twice.
            kept.erase(found);
            row->setRow(tool);
        } else {
            row = new AssistantToolsRow(tool, m_feed, card);
        }
        m_list->addWidget(row);
        // A child created after its parent became visible stays hidden until it is shown.
        row->show();
    }
    // These rows are out of the layout but still children of the card, so they are hidden at once
    // instead of staying painted at their old place until the event loop deletes them.
    for (AssistantToolsRow* gone : kept) {
        // Later: the row may be the sender of what brought the new report.
        gone->hide();
        gone->deleteLater();
    }
}

} // namespace tolm
