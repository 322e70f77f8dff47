#pragma once

#include "TolmMac/App/AppPage.h"

#include <QWidget>

namespace tolm {

// A page that is not made yet: its title and a quiet line, on the page panel.
class PlaceholderPage final : public QWidget {
    Q_OBJECT

public:
    explicit PlaceholderPage(const QString& title, QWidget* parent = nullptr);

    QString title() const { return m_title; }

    // The title each page goes by in the window and its menus.
    static QString pageTitle(AppPage page);
    static QString onboardingTitle() { return QStringLiteral("Welcome to Tolm"); }

private:
    QString m_title;
};

} // namespace tolm
