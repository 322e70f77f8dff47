#pragma once

#include "TolmMac/UI/Shell/MenuBarCommands.h"

#include <QStringList>

namespace tolm::testing {

// Records each call as one line: "window <page raw value>", "review <decision id>", "open <session id>" or
// "quit".
class RecordingMenuBarCommands final : public MenuBarCommands {
public:
    void showWindow(AppPage page) override { calls << QStringLiteral("window ") + AppPages::rawValue(page); }
    void review(const PendingDecision& decision) override {
        calls << QStringLiteral("review ") + decision.id();
    }
    void open(const MacSession& session) override { calls << QStringLiteral("open ") + session.id; }
    void quit() override { calls << QStringLiteral("quit"); }

    QStringList calls;
};

} // namespace tolm::testing
