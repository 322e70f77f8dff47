#pragma once

#include "TolmCore/AssistantToolsStatus.h"
#include "TolmMac/UI/Components/StatePill.h"

#include <QWidget>

class QHBoxLayout;

namespace tolm {

class ActivitySpinner;
class AssistantToolsFeed;
class SecondaryButton;
class StatePill;
class ThemedLabel;

// One assistant in the tools card: its logo and name, what its state means, the state in a pill, and,
// while the tools are missing or failed, a button that sets the connector up again (a spinner while any
// setup runs).
class AssistantToolsRow final : public QWidget {
    Q_OBJECT

public:
    AssistantToolsRow(const AssistantToolsStatus& row, AssistantToolsFeed& feed, QWidget* parent = nullptr);

    static StatePill::Look pill(const AssistantToolsStatus::State& state);
    static QString detail(const AssistantToolsStatus& row);
    static Theme::Name detailColor(const AssistantToolsStatus::State& state);
    // Empty in the states without a button.
    static QString buttonTitle(const AssistantToolsStatus::State& state);

    AssistantProvider provider() const { return m_row.provider; }
    void setRow(const AssistantToolsStatus& row);
    bool isRetrying() const { return m_retrying; }

private:
    void render();
    void retry();

    AssistantToolsStatus m_row;
    AssistantToolsFeed& m_feed;
    bool m_retrying = false;
    ThemedLabel* m_from;
    ThemedLabel* m_detail;
    StatePill* m_pill;
    SecondaryButton* m_button;
    QWidget* m_spinnerSlot;
};

} // namespace tolm
