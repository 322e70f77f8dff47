#pragma once

#include "TolmCore/AssistantProvider.h"

#include <QList>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QPropertyAnimation;

namespace tolm {

// The segmented assistant filter of the sessions page: all, Claude, Codex, Zudivuv. The chosen option's
// raised highlight slides to a newly chosen one (at once with reduced motion). Choosing the chosen option
// again keeps it. The options share the row equally; where a name would not fit beside its logo, the options
// show their names alone.
class SessionProviderFilter final : public QWidget {
    Q_OBJECT

public:
    explicit SessionProviderFilter(QWidget* parent = nullptr);

    std::optional<AssistantProvider> selection() const { return m_selection; }
    void setSelection(std::optional<AssistantProvider> selection);
    QList<QAbstractButton*> options() const { return m_options; }
    // Where the highlight is drawn now, and where it is heading.
    QRect highlightGeometry() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The user chose an option (also the one already chosen).
    void chosen(std::optional<AssistantProvider> selection);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int indexOf(std::optional<AssistantProvider> selection) const;
    void moveHighlight(bool animated);
    void showLogosWhereNamesFit();

    std::optional<AssistantProvider> m_selection;
    QList<QAbstractButton*> m_options;
    QWidget* m_highlight;
    QPropertyAnimation* m_slide;
};

} // namespace tolm
