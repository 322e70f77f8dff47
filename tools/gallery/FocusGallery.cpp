/*
 * Takes a picture of each kind of control while it has the keyboard focus and saves the pictures
 * together as one sheet per look. A table pairs each caption with a function that makes the
 * control, and the loop turns one entry at a time into a label holding a still image. The control
 * lives only as long as its temporary window, so the sheet holds pictures and no live controls.
 * Inside the snapshot the order matters: show, activate, focus, process events, then size and
 * render.
 */
#include "FocusGallery.h"

#include "GallerySheet.h"
#include "TolmCore/AssistantProvider.h"
#include "TolmMac/UI/Chat/ChatIconButton.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/QuietButton.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/SettingToggle.h"
#include "TolmMac/UI/Components/SymbolButton.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Home/ProviderRowButton.h"
#include "TolmMac/UI/Onboarding/GetStartedButton.h"
#include "TolmMac/UI/Onboarding/SignInProviderButton.h"
#include "TolmMac/UI/Sessions/OptionRow.h"
#include "TolmMac/UI/Shell/RailButton.h"
#include "TolmMac/UI/Shell/UpdateButton.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace tolm::gallery {
namespace {

// Image pixels per logical pixel, along each axis.
constexpr qreal snapshotScale = 2;

// Only one widget holds the focus at a time, so each control is drawn on its own, focused by Tab in an
// active window of its own, and shown on the sheet as that picture.
QLabel* focusedSnapshot(QWidget* control, int width) {
    // The layout makes the control a child of this window, so both are deleted when the function
    // returns.
    auto host = std::make_unique<QWidget>();
    host->setAutoFillBackground(true);
    // A palette made from one colour uses it for the window background too, and that is what the
    // automatic fill paints behind the control.
    host->setPalette(QPalette(Theme::color(Theme::Name::panel)));
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(control);
    // Zero leaves the control at the width its layout gives it.
    if (width > 0) {
        control->setFixedWidth(width);
    }
    host->show();
    // Qt gives a widget the focus only while its window is active, so this has to come before
    // setFocus.
    QApplication::setActiveWindow(host.get());
    // A compound control hands the focus to the part Tab reaches first.
    QWidget* target = control;
    // The bit test also accepts strong focus, which includes Tab, and rejects click-only focus.
    // The search takes the first match in child order; if there is none, the control itself stays
    // the target.
    if (!(control->focusPolicy() & Qt::TabFocus)) {
        for (QWidget* child : control->findChildren<QWidget*>()) {
            if (child->focusPolicy() & Qt::TabFocus) {
                target = child;
                break;
            }
        }
    }
    // The reason travels with the focus event, so a control can tell Tab from a mouse click and
    // draw its ring accordingly.
    target->setFocus(Qt::TabFocusReason);
    // Lets pending focus, layout and paint events run before the window is measured and drawn.
    QCoreApplication::processEvents();
    host->adjustSize();

    // The picture has twice the pixels but keeps its logical size: a control 300 wide plus two
    // margins of 10 gives a window 320 wide and an image of 640 pixels. The ratio must be set
    // before rendering, or the window would fill only a quarter of the image.
    QPixmap picture(host->size() * snapshotScale);
    picture.setDevicePixelRatio(snapshotScale);
    picture.fill(Qt::transparent);
    host->render(&picture);
    auto* label = new QLabel;
    label->setPixmap(picture);
    // Read here because the control is deleted together with its window on return.
    label->setAccessibleName(control->accessibleName());
    return label;
}

} // namespace

bool renderFocusSheets(const QString& folder, const QString& look, QTextStream& log) {
    Sheet sheet(QStringLiteral("Keyboard focus"), 4);
    struct Control {
        QString caption;
        // A function instead of a finished widget, so that each control is created only when its
        // turn comes.
        std::function<QWidget*()> make;
        int width = 0;
    };
    const Control controls[] = {
        {QStringLiteral("primary button"),
         [] { return new PrimaryButton(QStringLiteral("Connect This Mac")); }},
        {QStringLiteral("secondary button"), [] { return new SecondaryButton(QStringLiteral("Not Now")); }},
        {QStringLiteral("quiet button"), [] { return new QuietButton(QStringLiteral("See All")); }},
        {QStringLiteral("get started"), [] { return new GetStartedButton; }},
        {QStringLiteral("symbol button"),
         [] {
             return new SymbolButton(QStringLiteral("macwindow"), 16, Theme::Name::secondary,
                                     QStringLiteral("Open Tolm"));
         }},
        {QStringLiteral("chat icon button"),
         [] {
             return new ChatIconButton(QStringLiteral("paperclip"), 15, Theme::Name::secondary, QSize(30, 30),
                                       QStringLiteral("Attach files"));
         }},
        {QStringLiteral("rail button"),
         [] { return new RailButton(AppPage::sessions, QStringLiteral("Sessions")); }},
        {QStringLiteral("update button"), [] { return new UpdateButton; }},
        {QStringLiteral("sign-in provider"), [] { return new SignInProviderButton(OAuthProvider::google); }},
        {QStringLiteral("provider row"),
         [] {
             return new ProviderRowButton(AssistantProvider::codex,
                                          QStringLiteral("Allow Codex to run npm test"),
                                          {.text = QStringLiteral("Review"), .color = Theme::Name::accent});
         },
         300},
        {QStringLiteral("decision choice"),
         [] { return new OptionRow(QStringLiteral("Yes"), QStringLiteral("Run the command once.")); }},
        {QStringLiteral("setting switch"),
         [] { return new SettingToggle(QStringLiteral("Open Tolm at login"), true); }, 300},
    };
    for (const Control& control : controls) {
        sheet.add(control.caption, focusedSnapshot(control.make(), control.width));
    }
    // The name must end in the look, as in focus-rings-dark.png, because the gallery's check for
    // written pictures searches by that ending.
    return save(sheet, QStringLiteral("%1/focus-rings-%2.png").arg(folder, look), log);
}

} // namespace tolm::gallery
