#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace tolm {

// What the chat page reads and sets of the application model beside the chat store: the signed-in user,
// whether the window is the active one, and the flag that shows the search over all chats.
class ChatPageHost : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The signed-in user's id and display name; nothing while nobody is signed in.
    virtual std::optional<QString> userID() const = 0;
    virtual std::optional<QString> userDisplayName() const = 0;
    virtual bool windowActive() const = 0;
    virtual void showChatSearch() = 0;

Q_SIGNALS:
    void userChanged();
    void windowActiveChanged();
};

} // namespace tolm
