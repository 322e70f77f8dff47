#pragma once

#include "TolmCore/AssistantProvider.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QAbstractButton>
#include <QFont>

namespace tolm {

class ElidedLabel;

// A plain row button: an assistant's logo, a one-line title and a short trailing word, with a hover wash and
// the focus ring.
class ProviderRowButton : public QAbstractButton {
    Q_OBJECT

public:
    struct Trailing {
        QString text;
        Theme::Name color = Theme::Name::secondary;
        QFont::Weight weight = QFont::Normal;
        // The widest the trailing word may grow before it is cut; 0 keeps it whole.
        int maximumWidth = 0;
    };

    ProviderRowButton(AssistantProvider provider, const QString& title, const Trailing& trailing,
                      QWidget* parent = nullptr);

    QString title() const;
    QString trailingText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ElidedLabel* m_title;
    ElidedLabel* m_trailing;
    bool m_hovering = false;
};

} // namespace tolm
