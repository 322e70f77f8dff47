#pragma once

#include <QString>

class QWidget;

namespace tolm {

// Where keyboard focus sits inside content that is about to be rebuilt, so that the rebuilt content can
// take it back: the control with the same object name (or the first control inside it), else the control
// at the same place in Tab order. Someone toggling a switch with Space keeps their place.
class FocusPlace {
public:
    // Nothing is held when focus is outside `content`.
    static FocusPlace within(QWidget* content);

    bool held() const { return m_order >= 0; }
    void restoreIn(QWidget* content) const;

private:
    QString m_name;
    bool m_onNamed = false;
    int m_order = -1;
};

} // namespace tolm
