#pragma once

#include "TolmMac/UI/Chat/ChatDocumentView.h"
#include "TolmMac/UI/Chat/ChatProseDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tolm {

// Shows the prose between two code blocks of a message as one selectable document. Links open in the
// browser only for http, https and mailto; hovering one shows where it goes.
class ChatProseText final : public ChatDocumentView {
    Q_OBJECT

public:
    // Shows a document of its own, written from `prose`.
    explicit ChatProseText(const QString& prose, QWidget* parent = nullptr);
    // Shows `document`, which stays its owner's; it may already be written and laid out.
    explicit ChatProseText(ChatProseDocument* document, QWidget* parent = nullptr);

    QString prose() const { return m_document->prose(); }
    void setProse(const QString& prose);
    // After the document was written by its owner.
    void proseChanged();

    ChatProseDocument* proseDocument() const { return m_document; }
    QList<ChatProseBlock> blocks() const { return m_document->blocks(); }
    QStringList blockTexts() const { return m_document->blockTexts(); }
    // The text as shown, without styling.
    QString plainText() const { return blockTexts().join(QLatin1Char('\n')); }
    QList<int> listIndents() const { return m_document->listIndents(); }
    QStringList listMarkers() const { return m_document->listMarkers(); }

protected:
    // Copies the text as written, without the marks that let long words break.
    QMimeData* createMimeDataFromSelection() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(bool ownsDocument);

    ChatProseDocument* m_document = nullptr;
};

} // namespace tolm
