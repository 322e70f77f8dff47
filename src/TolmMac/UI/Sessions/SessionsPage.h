#pragma once

#include "TolmCore/AssistantProvider.h"
#include "TolmMac/UI/Sessions/SessionsViewModels.h"

#include <QWidget>

#include <optional>

class QLineEdit;
class QStackedWidget;

namespace tolm {

class ApprovalsInbox;
class EmptyState;
class RowListView;
class SessionDetail;
class SessionListModel;
class SessionProviderFilter;
class ThemedLabel;

// The sessions page: a sidebar of every session of the account's Macs, grouped by folder, with a search, an
// assistant filter and the approvals inbox; beside it the open session, or a placeholder. Search and filter
// start empty each time the page is made.
class SessionsPage final : public QWidget {
    Q_OBJECT

public:
    explicit SessionsPage(const SessionsViewModels& models, QWidget* parent = nullptr);

    QString query() const;
    std::optional<AssistantProvider> filter() const { return m_filter; }
    SessionListModel* listModel() const { return m_model; }
    RowListView* list() const { return m_list; }
    // The detail pane's view, made when a session is first opened; the same one follows later sessions.
    SessionDetail* detail() const { return m_detail; }
    bool showsPlaceholder() const;

    static constexpr int sidebarWidth = 300;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void regroup();
    void showOpenSession();

    SessionsViewModels m_models;
    std::optional<AssistantProvider> m_filter;
    QLineEdit* m_search;
    SessionProviderFilter* m_filterControl;
    ApprovalsInbox* m_inbox;
    SessionListModel* m_model;
    RowListView* m_list;
    ThemedLabel* m_empty;
    QStackedWidget* m_pane;
    EmptyState* m_placeholder;
    SessionDetail* m_detail = nullptr;
    bool m_shown = false;
};

} // namespace tolm
