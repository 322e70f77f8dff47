#pragma once

#include <QObject>

namespace tolm {

// The view state the chat page's sections share; it starts afresh with every page.
class ChatPageState final : public QObject {
    Q_OBJECT

public:
    enum class Flag {
        composing,
        followingReply,
        showingInfo,
        showingMac,
        showingHistory,
        droppingAttachments,
        droppingIntoEditor,
    };

    using QObject::QObject;

    bool get(Flag flag) const { return m_flags & bit(flag); }
    void set(Flag flag, bool on);
    void toggle(Flag flag) { set(flag, !get(flag)); }

Q_SIGNALS:
    void changed(tolm::ChatPageState::Flag flag);

private:
    static unsigned bit(Flag flag) { return 1u << unsigned(flag); }

    unsigned m_flags = bit(Flag::followingReply) | bit(Flag::showingHistory);
};

} // namespace tolm
