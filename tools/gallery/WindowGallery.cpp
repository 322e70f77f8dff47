#include "WindowGallery.h"

#include "WindowShot.h"

namespace tolm::gallery {

bool renderWindowSheets(const QString& folder, const QString& lookName, QTextStream& log) {
    using Amount = SampleWindowContent::Amount;
    const AppPage pages[] = {AppPage::home,  AppPage::sessions, AppPage::projects,
                             AppPage::awake, AppPage::profile,  AppPage::settings};
    bool ok = true;
    for (const AppPage page : pages) {
        for (const Amount amount : {Amount::few, Amount::many}) {
            WindowShot shot;
            shot.page = page;
            shot.amount = amount;
            shot.size = amount == Amount::few ? usualWindowSize() : smallestWindowSize();
            const QString path =
                QStringLiteral("%1/window-%2-%3-%4.png")
                    .arg(folder, AppPages::rawValue(page),
                         amount == Amount::few ? QStringLiteral("few") : QStringLiteral("many"), lookName);
            ok = saveWindow(shot, path, log) && ok;
        }
    }
    return ok;
}

} // namespace tolm::gallery
