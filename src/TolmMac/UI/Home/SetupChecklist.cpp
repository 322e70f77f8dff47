/*
 * Draws the connector's setup stages as a fixed list of rows and an error line beneath them. The
 * constructor creates one row for each stage and stores pointers to the parts that change; rows
 * are not added or removed after that. On each setupChanged signal, render asks icon for every
 * row's mark and derives the symbol, colours and spoken name from it, so a row never depends on
 * what it showed before.
 */
#include "TolmMac/UI/Home/SetupChecklist.h"

#include "TolmMac/UI/Components/ActivitySpinner.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Home/HomeFeed.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tolm {

SetupChecklist::SetupChecklist(HomeFeed& feed, QWidget* parent)
    : QWidget(parent)
    , m_feed(feed) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(9);
    const QList<ConnectorSetupStage>& stages = ConnectorSetupStages::checklist();
    for (int index = 0; index < stages.size(); ++index) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("setupChecklist.row.%1").arg(index));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        auto* mark = new QStackedWidget(row);
        mark->setObjectName(QStringLiteral("mark"));
        // The fixed size keeps the title in place when the mark switches between symbol and
        // spinner.
        mark->setFixedSize(18, 18);
        auto* symbol = new SymbolView(QStringLiteral("circle"), 15, Theme::Name::tertiary, mark);
        symbol->setObjectName(QStringLiteral("symbol"));
        auto* spinner = new ActivitySpinner(14, mark);
        spinner->setObjectName(QStringLiteral("spinner"));
        // The order here sets the page numbers that render relies on: the symbol becomes page 0
        // and the spinner page 1. A stacked widget stretches its pages to fill it, so each mark
        // sits centred in a holder of its own. The casts give the braced list a single element
        // type.
        for (QWidget* child : {static_cast<QWidget*>(symbol), static_cast<QWidget*>(spinner)}) {
            auto* holder = new QWidget(mark);
            auto* centre = new QHBoxLayout(holder);
            centre->setContentsMargins(0, 0, 0, 0);
            centre->addWidget(child, 0, Qt::AlignCenter);
            mark->addWidget(holder);
        }
        auto* title = new ThemedLabel(ConnectorSetupStages::title(stages[index]), 13, Theme::Name::tertiary,
                                      QFont::Normal, row);
        title->setObjectName(QStringLiteral("title"));
        rowLayout->addWidget(mark, 0, Qt::AlignVCenter);
        rowLayout->addWidget(title, 1, Qt::AlignVCenter);
        layout->addWidget(row);
        // The row holds plain pointers. The widgets belong to their Qt parents and live as long as
        // this checklist.
        m_rows.append(Row{stages[index], row, mark, symbol, title});
    }

    m_error = new QWidget(this);
    m_error->setObjectName(QStringLiteral("setupChecklist.error"));
    auto* errorLayout = new QHBoxLayout(m_error);
    errorLayout->setContentsMargins(0, 4, 0, 0);
    errorLayout->setSpacing(6);
    errorLayout->addWidget(
        new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12.5, Theme::Name::warning, m_error),
        0, Qt::AlignTop);
    m_errorText = new ThemedLabel({}, 12.5, Theme::Name::warning, QFont::Normal, m_error);
    m_errorText->setObjectName(QStringLiteral("text"));
    m_errorText->setWordWrap(true);
    errorLayout->addWidget(m_errorText, 1);
    layout->addWidget(m_error);

    connect(&m_feed, &HomeFeed::setupChanged, this, &SetupChecklist::render);
    render();
}

SetupChecklist::Mark SetupChecklist::icon(ConnectorSetupStage stage, const SetupProgress& setup) {
    // The order of these tests matters: a stage already reached counts as done even if it is also
    // the current one and an error is set. A finished setup marks every stage as done, whatever
    // the reached set holds.
    if (setup.reached.contains(stage) || setup.finished) {
        return Mark::done;
    }
    if (setup.current == stage && setup.running) {
        return Mark::running;
    }
    // A failure is pinned to the current stage. With the first stage reached, the second current,
    // an error set and nothing running, the marks are done, failed and then pending for the rest.
    // If the setup is neither running nor in error, the current stage is pending too.
    if (setup.current == stage && setup.error) {
        return Mark::failed;
    }
    return Mark::pending;
}

QString SetupChecklist::markName(Mark mark) {
    switch (mark) {
    case Mark::done:
        return QStringLiteral("Done");
    case Mark::running:
        return QStringLiteral("In progress");
    case Mark::failed:
        return QStringLiteral("Failed");
    case Mark::pending:
        break;
    }
    return QStringLiteral("Not started");
}

void SetupChecklist::render() {
    const SetupProgress setup = m_feed.setup();
    for (const Row& row : m_rows) {
        const Mark mark = icon(row.stage, setup);
        // The title turns dark as soon as a stage is current, so a running or failed stage stands
        // out from those still to come, while its mark is chosen separately.
        const bool reached = setup.reached.contains(row.stage) || setup.current == row.stage;
        row.title->setColor(reached ? Theme::Name::ink : Theme::Name::tertiary);
        row.mark->setCurrentIndex(mark == Mark::running ? 1 : 0);
        switch (mark) {
        case Mark::done:
            row.symbol->setSymbol(QStringLiteral("checkmark.circle.fill"));
            row.symbol->setColor(Theme::Name::success);
            break;
        case Mark::failed:
            row.symbol->setSymbol(QStringLiteral("xmark.circle.fill"));
            row.symbol->setColor(Theme::Name::danger);
            break;
        // The symbol is reset for a running stage as well, although the spinner's page covers it.
        // This clears a cross or tick left from an earlier run.
        case Mark::running:
        case Mark::pending:
            row.symbol->setSymbol(QStringLiteral("circle"));
            row.symbol->setColor(Theme::Name::tertiary);
            break;
        }
        // The mark is published as a number in the order of the enum: 0 for done, 1 for running, 2
        // for failed and 3 for pending. Reordering the enum changes these values for whatever
        // reads the property.
        row.row->setProperty("mark", int(mark));
        // Both texts go into one arg call, so a percent sign in the title can't be mistaken for
        // the second placeholder. A running row is read as its title followed by "In progress".
        row.row->setAccessibleName(QStringLiteral("%1, %2").arg(row.title->text(), markName(mark)));
    }
    m_error->setVisible(setup.error.has_value());
    m_errorText->setText(setup.error.value_or(QString()));
    m_error->setAccessibleName(setup.error.value_or(QString()));
}

} // namespace tolm
