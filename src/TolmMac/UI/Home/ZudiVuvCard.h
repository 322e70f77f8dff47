#pragma once

#include "TolmMac/Connector/AssistantInstall.h"

#include <QWidget>

namespace tolm {

class AssistantToolsFeed;
class ThemedLabel;

// Whether Zudivuv, the assistant that runs through Cursor, can be used on this Mac: one sentence, no
// controls. Shown only to a signed-in user.
class ZudiVuvCard final : public QWidget {
    Q_OBJECT

public:
    explicit ZudiVuvCard(AssistantToolsFeed& feed, QWidget* parent = nullptr);

    // Cursor's command-line agent was found; a desktop application alone does not count.
    static bool ready(const AssistantInstalls& installs);
    static QString sentence(bool ready);

private:
    void render();

    AssistantToolsFeed& m_feed;
    ThemedLabel* m_sentence;
};

} // namespace tolm
