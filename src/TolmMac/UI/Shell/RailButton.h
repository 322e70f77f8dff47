#pragma once

#include "TolmMac/App/AppPage.h"

#include <QAbstractButton>

namespace tolm {

// One page of the icon rail: the page's glyph, solid while its page is shown, with a count of waiting items
// at the top right and a small dot at the bottom right while the page's feature is on. Clicking it shows the
// page; the shell sets the selection from the page shown.
class RailButton final : public QAbstractButton {
    Q_OBJECT

public:
    RailButton(AppPage page, const QString& label, QWidget* parent = nullptr);

    AppPage page() const { return m_page; }
    QString label() const { return m_label; }

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setBadge(int badge);
    int badge() const { return m_badge; }
    // Only the lid-closed page has a feature that is on or off.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // "9+" from 10 on; nothing below 1.
    static QString badgeText(int badge);
    QString helpText() const;
    QString accessibleText() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen(tolm::AppPage page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void nextCheckState() override;

private:
    void describe();
    void paintGlyph(QPainter& painter, const QRectF& area);
    void paintBadge(QPainter& painter);

    AppPage m_page;
    QString m_label;
    bool m_selected = false;
    bool m_hovering = false;
    int m_badge = 0;
    bool m_active = false;
};

} // namespace tolm
