#pragma once

#include "TolmMac/UI/Components/RowListView.h"

namespace tolm {

class ChatHistoryListModel;

// The chat history's rows in one list as tall as its rows, for a scroll area that holds it with what
// follows it: only rows in sight are drawn, and a model change redraws only the rows it touched. A click,
// Return, Enter or Space on a row chooses it, and so does a screen reader's press or toggle; a row that
// cannot be chosen ignores all of them.
class ChatHistoryList final : public RowListView {
    Q_OBJECT

public:
    explicit ChatHistoryList(ChatHistoryListModel& model, QWidget* parent = nullptr);

    ChatHistoryListModel& rowModel() const { return m_model; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    int rowsHeight() const override;

private:
    ChatHistoryListModel& m_model;
};

} // namespace tolm
