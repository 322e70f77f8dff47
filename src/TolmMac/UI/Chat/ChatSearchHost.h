#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace tolm {

// What the chat search panel uses of the application model: the signed-in user, the page shown and the flag
// that shows the panel.
class ChatSearchHost : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The signed-in user's id; nothing while nobody is signed in.
    virtual std::optional<QString> userID() const = 0;
    // Hides the panel; it may be destroyed once control returns to the event loop.
    virtual void closeSearch() = 0;
    virtual void showHome() = 0;
    virtual void showSettings() = 0;

Q_SIGNALS:
    void userChanged();
};

} // namespace tolm
