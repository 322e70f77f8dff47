#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tolm {

// The main window's pages; the raw value is also the "page" entry of a notification's user info.
enum class AppPage { home, sessions, projects, awake, profile, settings };

namespace AppPages {

const QList<AppPage>& allCases();
QString rawValue(AppPage page);
std::optional<AppPage> fromRawValue(const QString& rawValue);

} // namespace AppPages

} // namespace tolm
