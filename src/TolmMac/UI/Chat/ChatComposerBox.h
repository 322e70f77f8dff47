#pragma once

#include <QWidget>

namespace tolm {

// The rounded surface of the composer: the raised fill with a hairline edge that darkens while the user
// writes, and a soft shadow below it drawn into the margin the box leaves at its bottom.
class ChatComposerBox final : public QWidget {
    Q_OBJECT

public:
    explicit ChatComposerBox(QWidget* parent = nullptr);

    static constexpr double radius = 26;
    // Room below the surface for its shadow; the box's layout keeps its content above it.
    static constexpr int shadowRoom = 8;

    // The surface, without the shadow's room.
    QRectF surface() const;
    void setEmphasised(bool emphasised);
    bool emphasised() const { return m_emphasised; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_emphasised = false;
};

} // namespace tolm
