#include "TolmMac/UI/Chat/ReplyAnnouncer.h"

#include "TolmMac/UI/Chat/ChatPageStore.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextDocument>

namespace tolm {

namespace {

// Orca and its peers read a status bar's changes without moving the focus to it.
QAccessibleInterface* statusBarInterface(const QString& className, QObject* object) {
    if (className == QLatin1String(ReplyAnnouncer::staticMetaObject.className())) {
        if (auto* announcer = qobject_cast<ReplyAnnouncer*>(object)) {
            return new QAccessibleWidget(announcer, QAccessible::StatusBar);
        }
    }
    return nullptr;
}

bool ended(const TolmChatMessage& message) {
    return message.status != TolmChatStatus::streaming && message.status != TolmChatStatus::pending;
}

bool failed(const TolmChatMessage& message) {
    return message.status == TolmChatStatus::failed || message.status == TolmChatStatus::interrupted ||
           message.status == TolmChatStatus::error;
}

} // namespace

ReplyAnnouncer::ReplyAnnouncer(ChatPageStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_chat(store.selectedID()) {
    static const bool installed = [] {
        QAccessible::installFactory(statusBarInterface);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("chatPage.replyStatus"));
    setAccessibleName(tr("Reply status"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Shown, so that the accessibility tree lists it, but one transparent pixel in the corner.
    setGeometry(0, 0, 1, 1);
    connect(&store, &ChatPageStore::messagesChanged, this, &ReplyAnnouncer::messagesChanged);
    connect(&store, &ChatPageStore::selectionChanged, this, &ReplyAnnouncer::chatChanged);
}

QString ReplyAnnouncer::spoken(const QString& markdown) {
    QTextDocument document;
    document.setMarkdown(markdown);
    QString text = document.toPlainText().simplified();
    if (text.size() > longest) {
        text = text.left(longest - 1).trimmed() + QChar(0x2026);
    }
    return text;
}

void ReplyAnnouncer::chatChanged() {
    if (m_store.selectedID() != m_chat) {
        m_chat = m_store.selectedID();
        m_streaming.clear();
    }
}

void ReplyAnnouncer::messagesChanged() {
    chatChanged();
    // Nothing started here is running: history loads and pages of older messages need no look.
    if (m_streaming.isEmpty() && !m_store.sending()) {
        return;
    }
    for (const TolmChatMessage& message : m_store.messages()) {
        if (message.role != TolmChatRole::assistant) {
            continue;
        }
        if (!m_streaming.contains(message.id)) {
            // Only a reply this page saw start is ours to announce; history from the service is not.
            if (message.status == TolmChatStatus::streaming && m_store.sending()) {
                m_streaming.insert(message.id);
                announce(tr("Tolm is replying"));
            }
            continue;
        }
        if (!ended(message)) {
            continue;
        }
        m_streaming.remove(message.id);
        if (failed(message)) {
            const QString reason = m_store.error().value_or(QString());
            announce(reason.isEmpty() ? tr("Reply interrupted") : tr("Reply interrupted. %1").arg(reason));
        } else {
            const QString text = spoken(message.content.displayText());
            announce(text.isEmpty() ? tr("Tolm replied") : text);
        }
    }
}

void ReplyAnnouncer::announce(const QString& text) {
    if (!isVisible()) {
        return;
    }
    // Setting the name sends the name-changed event a screen reader listens for; a repeated text is
    // sent again so that a second identical reply is still heard.
    if (accessibleName() == text) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    } else {
        setAccessibleName(text);
    }
    Q_EMIT announced(text);
}

} // namespace tolm
