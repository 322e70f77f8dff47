#pragma once

#include "TolmMac/UI/Components/InlineMarkdown.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QTextDocument;

namespace tolm {

// An assistant's or a chat's message: prose as inline Markdown, each fenced code block in a monospaced panel
// that scrolls sideways. Links open in the browser only for http, https and mailto.
class MessageText final : public QWidget {
    Q_OBJECT

public:
    using LinkOpener = std::function<void(const QUrl&)>;

    explicit MessageText(const QString& text, QWidget* parent = nullptr);

    // The application's one conversion of message prose into styled runs.
    static QList<InlineRun> markdown(const QString& prose);
    // Writes runs into a document with the prose font and the theme's colours.
    static void fill(QTextDocument& document, const QList<InlineRun>& runs, double pixelSize,
                     double lineSpacing);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // How links are opened; the desktop's browser unless replaced (tests record instead).
    void setLinkOpener(LinkOpener opener);
    // Opens the link when its scheme is allowed; false otherwise.
    bool openLink(const QUrl& url) const;

private:
    void rebuild();

    QString m_text;
    LinkOpener m_opener;
};

} // namespace tolm
