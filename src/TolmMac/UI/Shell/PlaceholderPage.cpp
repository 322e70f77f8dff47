#include "TolmMac/UI/Shell/PlaceholderPage.h"

#include "TolmMac/UI/Components/EmptyState.h"
#include "TolmMac/UI/Components/PageHeader.h"

#include <QVBoxLayout>

namespace tolm {

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(title) {
    setObjectName(QStringLiteral("placeholderPage"));
    setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 26, 28, 26);
    layout->setSpacing(0);
    layout->addWidget(new PageHeader(title, std::nullopt, nullptr, this));
    // The stretch of 1 gives the empty state all the height the header leaves.
    layout->addWidget(new EmptyState(QStringLiteral("square.and.pencil"), title,
                                     QStringLiteral("This page is on its way."), this),
                      1);
}

QString PlaceholderPage::pageTitle(AppPage page) {
    // There is no default case, so a compiler can warn when a new page has no title here.
    switch (page) {
    case AppPage::home:
        return QStringLiteral("Home");
    case AppPage::sessions:
        return QStringLiteral("Sessions");
    case AppPage::projects:
        return QStringLiteral("Projects");
    case AppPage::awake:
        return QStringLiteral("Lid-Closed Mode");
    case AppPage::profile:
        return QStringLiteral("Profile");
    case AppPage::settings:
        return QStringLiteral("Settings");
    }
    // Reached just for a value outside the enum, which gets an empty title.
    return {};
}

} // namespace tolm
