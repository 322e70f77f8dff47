/*
 * Renders the whole gallery into a folder, first in the light look and then in the dark one. The
 * functions that return a sheet each build one page of sample widgets; a table gives them file
 * names, and one group function saves them. The other groups have the same signature and do their
 * own saving. The appearance is global to the theme, so it is forced before any group of that look
 * runs. Around each group the folder's pictures are listed and compared, which catches a group
 * that reports success without writing anything. A failure is logged or remembered, but the
 * remaining groups still run.
 */
#include "Gallery.h"

#include "AwakeGallery.h"
#include "ChatComposerGallery.h"
#include "ChatPageGallery.h"
#include "ChatSearchGallery.h"
#include "ChatSheets.h"
#include "ChatTaskCardGallery.h"
#include "FocusGallery.h"
#include "GallerySheet.h"
#include "HomeGallery.h"
#include "MenuBarGallery.h"
#include "OnboardingGallery.h"
#include "ProjectsGallery.h"
#include "SessionsGallery.h"
#include "SettingsGallery.h"
#include "ShellGallery.h"
#include "TolmCore/SystemClock.h"
#include "TolmMac/UI/Components/Avatar.h"
#include "TolmMac/UI/Components/Card.h"
#include "TolmMac/UI/Components/EmptyState.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/InfoRow.h"
#include "TolmMac/UI/Components/LaunchSplashArtwork.h"
#include "TolmMac/UI/Components/MenuBarIcon.h"
#include "TolmMac/UI/Components/MessageText.h"
#include "TolmMac/UI/Components/NavigationGlyph.h"
#include "TolmMac/UI/Components/NoticeToast.h"
#include "TolmMac/UI/Components/PageHeader.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/ProviderGlyph.h"
#include "TolmMac/UI/Components/QuietButton.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/SettingToggle.h"
#include "TolmMac/UI/Components/StatePill.h"
#include "TolmMac/UI/Components/StatusDot.h"
#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Components/TolmMarkGeometry.h"
#include "TolmMac/UI/Components/TolmMarkView.h"
#include "WindowGallery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace tolm::gallery {

namespace {

// Paints with a function, at a fixed size.
class Canvas final : public QWidget {
public:
    // Drawing happens when the widget is painted, which can be after the function that made the
    // canvas has returned, and more than once. The given function must therefore hold copies of
    // the locals it needs and draw the same thing on each call.
    Canvas(QSize size, std::function<void(QPainter&)> draw)
        : m_draw(std::move(draw)) {
        setFixedSize(size);
    }

protected:
    // Each paint starts with a new painter, so pens and brushes set by the function don't carry
    // over to the next one.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_draw(painter);
    }

private:
    std::function<void(QPainter&)> m_draw;
};

// Puts the button into a state without any user input and returns the same pointer, so the call
// can sit inside an add. A name that isn't handled here, such as "normal", leaves the button as it
// was.
StyledButton* inState(StyledButton* button, const QString& state) {
    if (state == QLatin1String("pressed")) {
        // Only the look changes: setDown emits neither pressed nor clicked.
        button->setDown(true);
    } else if (state == QLatin1String("disabled")) {
        button->setEnabled(false);
    } else if (state == QLatin1String("hover")) {
        // No real pointer is over the button, so it is sent an enter event. sendEvent delivers
        // before it returns, which is why the event can live on the stack.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(button, &enter);
    }
    return button;
}

std::unique_ptr<Sheet> buttonsSheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Buttons"), 4);
    const QStringList states{QStringLiteral("normal"), QStringLiteral("pressed"), QStringLiteral("disabled")};
    // Each size gives four entries, three states and one with a symbol. The size word brings its
    // own leading space, so the captions read "primary pressed" and "primary large pressed"
    // without a double space.
    for (bool large : {false, true}) {
        for (const QString& state : states) {
            sheet->add(
                QStringLiteral("primary%1 %2").arg(large ? QStringLiteral(" large") : QString(), state),
                inState(new PrimaryButton(QStringLiteral("Connect this Mac"), large), state));
        }
        auto* symbolButton = new PrimaryButton(QStringLiteral("Refresh"), large);
        symbolButton->setSymbol(QStringLiteral("arrow.clockwise"));
        sheet->add(QStringLiteral("primary%1 with symbol").arg(large ? QStringLiteral(" large") : QString()),
                   symbolButton);
    }
    for (bool large : {false, true}) {
        for (const QString& state : states) {
            sheet->add(
                QStringLiteral("secondary%1 %2").arg(large ? QStringLiteral(" large") : QString(), state),
                inState(new SecondaryButton(QStringLiteral("Not now"), large), state));
        }
        auto* symbolButton = new SecondaryButton(QStringLiteral("Open folder"), large);
        symbolButton->setSymbol(QStringLiteral("folder"));
        sheet->add(
            QStringLiteral("secondary%1 with symbol").arg(large ? QStringLiteral(" large") : QString()),
            symbolButton);
    }
    // Only the quiet button is also shown with the pointer over it; the two loops above leave that
    // state out.
    for (const QString& state : {QStringLiteral("normal"), QStringLiteral("hover"), QStringLiteral("pressed"),
                                 QStringLiteral("disabled")}) {
        sheet->add(QStringLiteral("quiet %1").arg(state),
                   inState(new QuietButton(QStringLiteral("Show all")), state));
    }
    return sheet;
}

std::unique_ptr<Sheet> markSheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Brand mark, menu-bar icon and glyphs"), 4);
    sheet->add(QStringLiteral("mark 120 still"), new TolmMarkView(120, Theme::Name::ink));
    for (double breath : {0.0, 0.5, 1.0}) {
        auto* mark = new TolmMarkView(120, Theme::Name::ink, true);
        // The phase is set by hand to the start, middle and end of its range, so each still shows
        // a known moment of the animation.
        mark->setBreath(breath);
        sheet->add(QStringLiteral("mark breathing %1").arg(breath), mark);
    }
    // The canvas leaves 8 on each side of the box: 8 + 214 + 8 = 230 and 8 + 192 + 8 = 208. The
    // outline of the box is drawn first, so it shows whether the mark reaches or crosses the
    // edges.
    sheet->add(QStringLiteral("design box 214 x 192"), new Canvas(QSize(230, 208), [](QPainter& painter) {
                   const QRectF box(8, 8, 214, 192);
                   painter.setPen(QPen(Theme::danger(), 1));
                   painter.drawRect(box);
                   painter.fillPath(TolmMarkGeometry::path(box), Theme::accent());
               }));
    // Both calls pass the same box, so the parts should meet as they do in the whole mark; the two
    // colours make a shift or an overlap visible.
    sheet->add(QStringLiteral("parts {1} and {0, 2}"), new Canvas(QSize(230, 208), [](QPainter& painter) {
                   const QRectF box(8, 8, 214, 192);
                   painter.fillPath(TolmMarkGeometry::path(box, {1}), Theme::warning());
                   painter.fillPath(TolmMarkGeometry::path(box, {0, 2}), Theme::success());
               }));
    // At 222 by 100 the box is about 2.22 times as wide as high, against 1.11 for the design box.
    // A mark that was stretched to fill it would be plain to see.
    sheet->add(QStringLiteral("wide rectangle, centred"), new Canvas(QSize(230, 110), [](QPainter& painter) {
                   const QRectF box(4, 4, 222, 100);
                   painter.setPen(QPen(Theme::strongLine(), 1));
                   painter.drawRect(box);
                   painter.fillPath(TolmMarkGeometry::path(box), Theme::ink());
               }));
    for (bool badge : {false, true}) {
        sheet->add(QStringLiteral("menu-bar icon%1, 1x and 4x")
                       .arg(badge ? QStringLiteral(" with badge") : QString()),
                   new Canvas(QSize(120, 70), [badge](QPainter& painter) {
                       // Colours are read while painting, not when the sheet is built, so they
                       // follow the appearance in force at that moment.
                       const QColor color = Theme::ink();
                       painter.drawImage(QPointF(4, 4), MenuBarIcon::image(badge, color, 1));
                       const QImage large = MenuBarIcon::image(badge, color, 4);
                       painter.setPen(QPen(Theme::line(), 1));
                       // The frame sits just outside the enlarged icon. A pen of width 1 centred
                       // on 35.5 covers 35 to 36, and the icon starts at 36; on the right it
                       // covers 108 to 109, and the icon ends at 36 + 72 = 108.
                       painter.drawRect(QRectF(35.5, 3.5, 73, 65));
                       // Drawing into a target rectangle fixes the size on the canvas at 72 by 64,
                       // whatever the pixel size of the image.
                       painter.drawImage(QRectF(36, 4, 72, 64), large);
                   }));
    }
    const std::pair<NavigationGlyph::Page, const char*> pages[] = {
        {NavigationGlyph::Page::sessions, "sessions"},
        {NavigationGlyph::Page::projects, "projects"},
        {NavigationGlyph::Page::awake, "awake"},
    };
    for (const auto& [page, name] : pages) {
        sheet->add(QStringLiteral("glyph %1: outline, solid, stretched").arg(QLatin1String(name)),
                   new Canvas(QSize(170, 48), [page](QPainter& painter) {
                       QPen pen(Theme::ink(), 1.65);
                       pen.setCapStyle(Qt::RoundCap);
                       pen.setJoinStyle(Qt::RoundJoin);
                       painter.strokePath(NavigationGlyph::outline(page, QRectF(4, 4, 40, 40)), pen);
                       painter.fillPath(NavigationGlyph::solid(page, QRectF(56, 4, 40, 40)), Theme::ink());
                       // The first two boxes are 40 by 40; this one is 60 by 24, to show what the
                       // outline does in a box that isn't square.
                       painter.strokePath(NavigationGlyph::outline(page, QRectF(108, 14, 60, 24)), pen);
                   }));
    }
    return sheet;
}

std::unique_ptr<Sheet> symbolsSheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Symbols"), 8);
    // The list comes from the icon set itself, so a symbol added there appears here without a
    // change to this loop.
    for (const QString& name : SymbolIcons::names()) {
        sheet->add(name, new Canvas(QSize(96, 28), [name](QPainter& painter) {
                       // Three sizes in a row, 28, 16 and 11, with gaps of 12 between them. The
                       // smaller ones are moved down to sit near the middle of the 28 high canvas:
                       // 6 + 16 / 2 = 14 and 9 + 11 / 2 = 14.5.
                       SymbolIcons::paint(painter, name, QRectF(0, 0, 28, 28), Theme::ink());
                       SymbolIcons::paint(painter, name, QRectF(40, 6, 16, 16), Theme::accent());
                       SymbolIcons::paint(painter, name, QRectF(68, 9, 11, 11), Theme::secondary());
                   }));
    }
    return sheet;
}

// Holds a widget with room around it, so that shadows show.
QWidget* padded(QWidget* item, int margin, int width = -1) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(item);
    // The width applies to the holder and includes both margins: at 620 with a margin of 20, the
    // item has 580 left. Without a positive width the holder follows its content.
    if (width > 0) {
        holder->setFixedWidth(width);
    }
    return holder;
}

// The layout of a holder whose widgets sit side by side, without margins.
QHBoxLayout* sideBySide(QWidget* holder, int spacing) {
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QImage samplePicture() {
    QImage picture(120, 160, QImage::Format_ARGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 120, 160);
    gradient.setColorAt(0, QColor(0xE0A24E));
    gradient.setColorAt(1, QColor(0x526F89));
    // A new QImage holds undefined pixels, so the gradient has to cover all of it before the
    // translucent shapes are blended on top.
    painter.fillRect(picture.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 180));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(60, 62), 26, 26);
    // The ellipse reaches from 110 down to 190, past the bottom edge at 160, so only its upper
    // part shows, like shoulders under the head.
    painter.drawEllipse(QPointF(60, 150), 48, 40);
    return picture;
}

std::unique_ptr<Sheet> componentsSheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Shared components"), 3);
    auto* card = new Card(18);
    card->contentLayout()->addWidget(
        new ThemedLabel(QStringLiteral("Card, padding 18"), 15, Theme::Name::ink, QFont::DemiBold));
    card->contentLayout()->addWidget(new ThemedLabel(
        QStringLiteral("Narrow content stays at the leading edge."), 13, Theme::Name::secondary));
    // The three cards get the same fixed width, so short rows, a long value and toggles can be
    // compared at equal size.
    card->setFixedWidth(360);
    sheet->add(QStringLiteral("card"), card);
    auto* rows = new Card(18);
    rows->contentLayout()->addWidget(new InfoRow(QStringLiteral("Connector"), QStringLiteral("Running")));
    rows->contentLayout()->addWidget(
        new InfoRow(QStringLiteral("Status"), QStringLiteral("Needs attention"), Theme::Name::warning));
    rows->contentLayout()->addWidget(
        new InfoRow(QStringLiteral("Detail"),
                    QStringLiteral("Waiting for the connector to finish its first start on this Mac")));
    rows->setFixedWidth(360);
    sheet->add(QStringLiteral("info rows in a card"), rows);
    auto* toggles = new Card(18);
    toggles->contentLayout()->addWidget(new SettingToggle(QStringLiteral("Open at login"), true));
    toggles->contentLayout()->addWidget(
        new SettingToggle(QStringLiteral("Run Zudivuv without asking"), false));
    toggles->setFixedWidth(360);
    sheet->add(QStringLiteral("setting toggles on and off"), toggles);

    auto* refresh = new SecondaryButton(QStringLiteral("Refresh"));
    refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    auto* header =
        new PageHeader(QStringLiteral("Sessions"),
                       QStringLiteral("Everything your assistants are doing on this Mac."), refresh);
    header->setFixedWidth(520);
    sheet->add(QStringLiteral("page header with subtitle and trailing"), header, 2);
    // An absent subtitle is a case of its own, not an empty text.
    auto* bare = new PageHeader(QStringLiteral("Projects"), std::nullopt);
    bare->setFixedWidth(300);
    sheet->add(QStringLiteral("page header, title alone"), bare);

    auto* empty =
        new EmptyState(QStringLiteral("folder"), QStringLiteral("No projects yet"),
                       QStringLiteral("Add a folder to follow the sessions that run in it. Sessions "
                                      "started elsewhere show up here as soon as they begin."));
    empty->setFixedSize(520, 240);
    sheet->add(QStringLiteral("empty state"), empty, 2);

    auto* dots = new QWidget;
    auto* dotRow = sideBySide(dots, 14);
    dotRow->addWidget(new StatusDot(Theme::Name::success));
    // Fixed points of the pulse, named in the caption below; change both together.
    for (double progress : {0.0, 0.35, 0.7}) {
        auto* dot = new StatusDot(Theme::Name::accent, true);
        dot->setPulseProgress(progress);
        dotRow->addWidget(dot);
    }
    dotRow->addWidget(new StatusDot(Theme::Name::danger));
    sheet->add(QStringLiteral("status dots: plain, pulse 0 / 0.35 / 0.7"), dots);

    auto* pills = new QWidget;
    auto* pillRow = sideBySide(pills, 8);
    for (MacSessionState state :
         {MacSessionState::ready, MacSessionState::busy, MacSessionState::offline, MacSessionState::setup}) {
        auto* pill = new StatePill(state);
        pill->setPulseProgress(0.3);
        pillRow->addWidget(pill);
    }
    sheet->add(QStringLiteral("state pills"), pills, 2);

    auto* glyphs = new QWidget;
    auto* glyphRow = sideBySide(glyphs, 12);
    // Each provider is drawn at 22 and then at 40. The providers come from the enumeration, but
    // the caption lists them by hand, so it has to follow any change to that set or its order.
    for (AssistantProvider provider : AssistantProviders::allCases()) {
        glyphRow->addWidget(new ProviderGlyph(provider, 22));
        glyphRow->addWidget(new ProviderGlyph(provider, 40));
    }
    sheet->add(QStringLiteral("provider glyphs: claude, codex, zudivuv"), glyphs);

    auto* avatars = new QWidget;
    auto* avatarRow = sideBySide(avatars, 12);
    avatarRow->addWidget(
        new Avatar(AvatarUser{QStringLiteral("Ada Lovelace"), QStringLiteral("AL")}, 44, samplePicture()));
    avatarRow->addWidget(new Avatar(AvatarUser{QStringLiteral("Ada Lovelace"), QStringLiteral("AL")}, 44));
    avatarRow->addWidget(new Avatar(std::nullopt, 44));
    avatarRow->addWidget(new Avatar(AvatarUser{QStringLiteral("Grace"), QStringLiteral("G")}, 28));
    sheet->add(QStringLiteral("avatars: picture, initials, no user, small"), avatars, 2);

    const std::pair<ToastNotice::Tone, QString> toasts[] = {
        {ToastNotice::Tone::info, QStringLiteral("Starting the connector…")},
        {ToastNotice::Tone::success, QStringLiteral("This Mac is linked to your Tolm account.")},
        {ToastNotice::Tone::warning,
         QStringLiteral(
             "Tolm could not reach the connector. Check that it is installed and running, then try "
             "again. If it keeps failing, restart the connector from the menu bar, sign out and back "
             "in, or write to support with the time this happened so that we can look.")},
    };
    int index = 0;
    for (const auto& [tone, text] : toasts) {
        auto* toast =
            new NoticeToast(ToastNotice{QString::number(index++), tone, text}, SystemClock::shared());
        // Fixing the toast at its own preferred size keeps the holder's layout from stretching it
        // across the 620 wide row.
        toast->setFixedSize(toast->sizeHint());
        sheet->add(QStringLiteral("notice toast %1").arg(index), padded(toast, 20, 620), 3);
    }
    return sheet;
}

std::unique_ptr<Sheet> splashSheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Launch splash frames"), 3);
    // Seconds since the start, how far the window is revealed, whether motion is reduced, and the
    // caption. The artwork takes time as a plain number, so a moment of the animation can be drawn
    // without running it.
    const std::tuple<double, double, bool, const char*> frames[] = {
        {0.3, 0, false, "0.3 s: tiles and pieces fly in"},
        {0.9, 0, false, "0.9 s"},
        {1.5, 0, false, "1.5 s: mark settles, word rises"},
        {2.3, 0, false, "2.3 s: waiting"},
        {2.3, 0.3, false, "opening, reveal 0.3"},
        {2.3, 0.7, false, "opening, reveal 0.7"},
        {0.2, 0, true, "reduced motion"},
        {0.5, 0.5, true, "reduced motion, reveal 0.5"},
    };
    for (const auto& [elapsed, reveal, reduced, caption] : frames) {
        // The copies matter here: elapsed, reveal and reduced refer to the local table, which no
        // longer exists when the canvas paints.
        sheet->add(QString::fromUtf8(caption), new Canvas(QSize(360, 240), [=](QPainter& painter) {
                       painter.setPen(QPen(Theme::line(), 1));
                       // Placed on half pixels, the line fills exactly the outermost row and
                       // column: from 0.5 the frame runs to 359.5 in a canvas 360 wide. It is
                       // drawn before the artwork, which may paint over it.
                       painter.drawRect(QRectF(0.5, 0.5, 359, 239));
                       LaunchSplashArtwork::draw(painter, QSizeF(360, 240), elapsed, reveal, reduced);
                   }));
    }
    return sheet;
}

std::unique_ptr<Sheet> messageTextSheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Message text"), 1);
    // One text mixes what should be styled with what should stay literal: emphasis and inline
    // code, then a heading, a list item, repeated spaces and HTML tags. The links have web, file
    // and mail targets. The first fence names a language and holds a line too long for the width,
    // the second names none.
    const QString text = QStringLiteral(
        "I looked at the **failing test** and the *flaky* part is the `sleep(1)` in the fixture.\n"
        "# This heading stays literal\n"
        "- so does this list item\n"
        "Spaces    are kept, and <b>HTML</b> shows as text. See [the guide](https://tolm.app/docs), "
        "[a local file](file:///etc/passwd) and <mailto:help@tolm.app>.\n"
        "```swift\n"
        "func retry(_ body: () async throws -> Void) async rethrows {\n"
        "    for attempt in 1...3 { try await body(); print(\"attempt \\(attempt) of a long line that "
        "scrolls sideways\") }\n"
        "}\n"
        "```\n"
        "And a bare fence:\n"
        "```\n"
        "make test\n"
        "```");
    auto* message = new MessageText(text);
    message->setFixedWidth(560);
    sheet->add(QStringLiteral("prose, literal blocks, links, code with and without language"), message);
    return sheet;
}

} // namespace

namespace {

// The pictures of one look in the folder, by name, with the time each was last written.
QHash<QString, QDateTime> pictures(const QString& folder, const QString& lookName) {
    // Keyed by file name without the folder, so two listings of the same folder can be matched
    // entry by entry.
    QHash<QString, QDateTime> found;
    // The pattern takes "buttons-light.png" for the light look and leaves "buttons-dark.png" out.
    // Subfolders aren't searched, so a picture written into one doesn't count.
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*-%1.png").arg(lookName)}, QDir::Files);
    for (const QFileInfo& file : files) {
        found.insert(file.fileName(), file.lastModified());
    }
    return found;
}

// True if the later listing has a new name or a different time for a known one. With
// "home-light.png" in both at the same time the answer is false; a picture that has disappeared is
// ignored. A file rewritten with an unchanged modification time counts as not written.
bool wroteAny(const QHash<QString, QDateTime>& before, const QHash<QString, QDateTime>& after) {
    for (auto picture = after.constBegin(); picture != after.constEnd(); ++picture) {
        const auto earlier = before.constFind(picture.key());
        if (earlier == before.constEnd() || *earlier != picture.value()) {
            return true;
        }
    }
    return false;
}

} // namespace

// Returns true only if each group reported success and also wrote at least one picture in both
// looks.
bool renderAll(const QString& folder, QTextStream& log) {
    // Missing fonts change how the text looks but don't stop the run or affect the result.
    if (!Fonts::load()) {
        log << "warning: Inter or Quicksand could not be loaded; using the default fonts\n";
    }
    const std::pair<Appearance, const char*> looks[] = {{Appearance::light, "light"},
                                                        {Appearance::dark, "dark"}};
    // The name becomes the start of the file name, so "buttons" in the dark look is saved as
    // buttons-dark.png. Names must be unique here, or one sheet would overwrite another.
    const std::pair<const char*, std::function<std::unique_ptr<Sheet>()>> sheets[] = {
        {"buttons", buttonsSheet},
        {"mark", markSheet},
        {"symbols", symbolsSheet},
        {"components", componentsSheet},
        {"splash", splashSheet},
        {"message-text", messageTextSheet},
        {"chat-message-body", chatMessageBodySheet},
        {"chat-attachments", chatAttachmentsSheet},
        {"chat-task-card", chatTaskCardSheet},
        {"chat-composer", chatComposerSheet},
    };
    // Gives the sheets above the signature of a group, so the main loop can treat them like the
    // rest. The table is captured by reference, which holds because both are locals of this
    // function.
    const auto renderComponentSheets = [&sheets](const QString& into, const QString& lookName,
                                                 QTextStream& sheetLog) {
        bool written = true;
        for (const auto& [sheetName, make] : sheets) {
            // A new sheet is built for each look and destroyed at the end of the turn, so no
            // widget is carried from one appearance to the next.
            std::unique_ptr<Sheet> sheet = make();
            // The save stands before the "&&" on purpose: with the operands swapped, the first
            // failure would skip saving all the sheets that follow.
            written =
                save(*sheet, QStringLiteral("%1/%2-%3.png").arg(into, QLatin1String(sheetName), lookName),
                     sheetLog) &&
                written;
        }
        return written;
    };
    using Group = std::function<bool(const QString&, const QString&, QTextStream&)>;
    // The name here is used in the log message only; the files are named by the groups themselves.
    const std::pair<const char*, Group> groups[] = {
        {"components", renderComponentSheets}, {"sessions", renderSessionSheets},
        {"awake", renderAwakeSheets},          {"settings", renderSettingsSheets},
        {"shell", renderShellSheets},          {"home", renderHomeSheets},
        {"projects", renderProjectSheets},     {"onboarding", renderOnboardingSheets},
        {"menu-bar", renderMenuBarSheets},     {"focus", renderFocusSheets},
        {"chat-page", renderChatPageSheets},   {"chat-search", renderChatSearchSheets},
        {"window", renderWindowSheets},
    };
    bool ok = true;
    for (const auto& [appearance, lookName] : looks) {
        // Has to come before the groups run, because sheets take their colours from the theme
        // while they are built and painted.
        Theme::forceAppearance(appearance);
        const QString look = QLatin1String(lookName);
        for (const auto& [groupName, render] : groups) {
            // The listing must be taken before the render. The files of an earlier run may still
            // be in the folder, so the presence of pictures proves nothing; only a difference
            // does.
            const QHash<QString, QDateTime> before = pictures(folder, look);
            const bool written = render(folder, look, log);
            // This test is separate from the returned value: a group that returns true after
            // writing nothing still makes the run fail, and the log says which group and look it
            // was.
            if (!wroteAny(before, pictures(folder, look))) {
                log << "the " << groupName << " sheets wrote no picture in the " << look << " look\n";
                ok = false;
            }
            // The group has already run at this point, so an earlier failure can't skip it; the
            // line only keeps the result false once it is false.
            ok = written && ok;
        }
    }
    return ok;
}

} // namespace tolm::gallery
