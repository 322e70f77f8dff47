#pragma once

#include "TolmMac/Connector/AssistantInstall.h"

#include <QHash>
#include <QWidget>

#include <optional>

namespace tolm {

class OnboardingModel;
class SymbolView;
class ThemedLabel;

// Which of the assistants were found on this computer and how each will run, with a hint for each one that
// is missing and a way to look again after installing one.
class AssistantsStep final : public QWidget {
    Q_OBJECT

public:
    explicit AssistantsStep(OnboardingModel& model, QWidget* parent = nullptr);

    static QString detail(AssistantProvider provider, const std::optional<AssistantInstall>& install);
    static bool ready(const std::optional<AssistantInstall>& install);

Q_SIGNALS:
    void next();

private:
    struct Row {
        ThemedLabel* detail;
        SymbolView* mark;
    };

    void render();

    OnboardingModel& m_model;
    QHash<AssistantProvider, Row> m_rows;
};

} // namespace tolm
