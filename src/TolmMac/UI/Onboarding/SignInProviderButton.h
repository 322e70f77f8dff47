#pragma once

#include "TolmMac/Auth/OAuthProvider.h"

#include <QAbstractButton>

namespace tolm {

// A wide button that starts the browser sign-in with one provider: the provider's mark, then its title
// centred on the button.
class SignInProviderButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit SignInProviderButton(OAuthProvider provider, QWidget* parent = nullptr);

    OAuthProvider provider() const { return m_provider; }
    static QString title(OAuthProvider provider);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    OAuthProvider m_provider;
};

} // namespace tolm
