#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Linking a Zudivuv automation of the Cursor editor by hand: the prompt that asks Cursor's assistant to
// create the automation, a link that opens Cursor with it, and a reader for what the user pastes back.
namespace tolm::QuibSetup {

// What one paste gave. `key` is the automation's webhook secret: hand it on, never log or show it.
struct Values {
    std::optional<QString> name;
    std::optional<QString> url;
    std::optional<QString> key;

    friend bool operator==(const Values&, const Values&) = default;
};

const QString& instructions();

// "cursor://<prompt link host>/prompt?text=<prompt>", or nothing when the link would reach 8000
// characters or cannot be built.
std::optional<QUrl> cursorLink(const QString& prompt);

// A whole reply block (name, webhook URL and key), or a lone webhook URL, or a lone key; nothing otherwise.
std::optional<Values> read(const QString& text);

// A pasted key without surrounding quotes, brackets and an "Authorization: Bearer " prefix.
QString cleanKey(const QString& key);

// The build's editor hosts.
QString promptLinkHost();
QString automationWebhookHost();

} // namespace tolm::QuibSetup
