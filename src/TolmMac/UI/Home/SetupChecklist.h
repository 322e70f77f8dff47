#pragma once

#include "TolmCore/ConnectorSetupStage.h"
#include "TolmMac/App/SetupProgress.h"

#include <QList>
#include <QWidget>

class QLabel;
class QStackedWidget;

namespace tolm {

class HomeFeed;
class SymbolView;
class ThemedLabel;

// The seven connector setup stages, each with a done, running, failed or pending mark, and the setup's
// error under them.
class SetupChecklist final : public QWidget {
    Q_OBJECT

public:
    enum class Mark { done, running, failed, pending };

    explicit SetupChecklist(HomeFeed& feed, QWidget* parent = nullptr);

    static Mark icon(ConnectorSetupStage stage, const SetupProgress& setup);
    // How a screen reader says the mark.
    static QString markName(Mark mark);

private:
    struct Row {
        ConnectorSetupStage stage;
        QWidget* row;
        QStackedWidget* mark;
        SymbolView* symbol;
        ThemedLabel* title;
    };

    void render();

    HomeFeed& m_feed;
    QList<Row> m_rows;
    QWidget* m_error;
    ThemedLabel* m_errorText;
};

} // namespace tolm
