#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

namespace tolm {

// The transcript's column: its parts stacked top to bottom, at most a given width and centred. Each part's
// height is measured once per width and kept until the part is marked changed, so a growing reply costs the
// measuring of one part, not of the whole transcript.
class TranscriptColumn final : public QWidget {
    Q_OBJECT

public:
    TranscriptColumn(int maximumContentWidth, int padding, int spacing, QWidget* parent = nullptr);

    // The parts in order; parts not in the list are hidden.
    void setParts(const QList<QWidget*>& parts);
    // The part's content changed: it is measured again at the next layout.
    void partChanged(QWidget* part);
    // Places the parts now.
    void relayout();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int contentWidth(int width) const;
    int partHeight(QWidget* part, int width) const;

    int m_maximumContentWidth;
    int m_padding;
    int m_spacing;
    QList<QWidget*> m_parts;
    // Part to the width it was measured at and its height there.
    mutable QHash<QWidget*, QPair<int, int>> m_heights;
};

} // namespace tolm
