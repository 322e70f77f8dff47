#pragma once

#include "TolmMac/UI/Chat/ComposerTextView.h"

#include <QWidget>

#include <optional>

namespace tolm {

// The composer's text editor as the composer uses it: a plain-text view that grows with its text between a
// minimum and a maximum height and then scrolls. Its text is bound both ways: the user's edits are reported
// at once, and a text set from outside replaces what is shown only when it differs, with the caret at the
// end (setting the empty text also forgets this editor's undo history, so Undo cannot bring back what was
// sent). Whether it has the keyboard focus is reported as it changes.
class ComposerInput final : public QWidget {
    Q_OBJECT

public:
    struct Configuration {
        // Drawn in the empty editor; also its accessible name.
        QString placeholder;
        double fontSize = 15;
        int minimumHeight = 24;
        int maximumHeight = 160;
        // Takes the keyboard focus just after it is made, unless another text field has it.
        bool focusOnAppear = false;
        // Without it the editor takes no attachments and pastes and drops as a plain-text view.
        ComposerTextView::PasteAttachments onPasteAttachments;
    };

    ComposerInput(const QString& text, Configuration configuration, QWidget* parent = nullptr);
    ~ComposerInput() override;

    QString text() const;
    void setText(const QString& text);
    void setCanDropAttachments(bool can);
    ComposerTextView* textView() const { return m_view; }

    // The size the editor asks for at a width (600 when none is given, at least 1): the laid-out text's
    // height plus its insets, rounded up, at least the minimum and at most the maximum.
    QSize sizeThatFits(std::optional<int> width) const;

Q_SIGNALS:
    void textEdited(const QString& text);
    void focusedChanged(bool focused);
    // The editor's own reports, passed on.
    void submitRequested();
    void attachmentDragChanged(bool over);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLook();
    void fitHeight();

    Configuration m_configuration;
    ComposerTextView* m_view;
    bool m_settingText = false;
};

} // namespace tolm
