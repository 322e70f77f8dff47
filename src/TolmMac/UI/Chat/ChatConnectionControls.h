#pragma once

#include "TolmMac/UI/Home/HomeViewModels.h"

#include <QPointer>
#include <QWidget>

namespace tolm {

class ChatIconButton;
class ChatMacStatusButton;
class ChatPageState;
class ChatPageStore;
class ChatPopover;
class ConnectionPill;

// The trailing group of the chat header: this Mac's status (the connection pill on an empty page, else the
// "This Mac" button with its overview), "Refresh conversation" and "About Tolm Chat".
class ChatConnectionControls final : public QWidget {
    Q_OBJECT

public:
    ChatConnectionControls(ChatPageStore& store, ChatPageState& state, const HomeViewModels& home,
                           QWidget* parent = nullptr);

    // Whether the page shows its welcome.
    void setEmpty(bool empty);

    ConnectionPill* pill() const { return m_pill; }
    ChatMacStatusButton* macButton() const { return m_mac; }
    ChatIconButton* refreshButton() const { return m_refresh; }
    ChatIconButton* infoButton() const { return m_info; }
    // The open popovers, if any.
    QWidget* macPopover() const;
    QWidget* infoPopover() const;

private:
    void render();
    void syncPopovers();
    QWidget* macOverview();
    QWidget* about();

    ChatPageStore& m_store;
    ChatPageState& m_state;
    HomeViewModels m_home;
    bool m_empty = true;
    ConnectionPill* m_pill;
    ChatMacStatusButton* m_mac;
    ChatIconButton* m_refresh;
    ChatIconButton* m_info;
    QPointer<ChatPopover> m_macPopover;
    QPointer<ChatPopover> m_infoPopover;
};

} // namespace tolm
