#pragma once

#include <QWidget>

namespace tolm {

// The rounded panel the current page sits on, with its hairline border. The page fills it; the rounded
// corners are drawn over the page so that its content is clipped to the outline.
class PagePanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 14;

    explicit PagePanel(QWidget* parent = nullptr);

    // Shows the page in place of the one before, which is destroyed.
    void setPage(QWidget* page);
    QWidget* page() const { return m_page; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Outline;

    QWidget* m_page = nullptr;
    Outline* m_outline;
};

} // namespace tolm
