/*
 * Holds the colour table and the one shared Theme object that tells widgets when to refresh. The
 * appearance in effect is the forced one if set, otherwise the desktop's; each setter compares it
 * before and after, and signals only a real change. Widgets join through bind(), which runs their
 * callback at once and again after every signal. Reduced motion uses the same signal, so a
 * callback cannot tell which setting changed.
 */
#include "TolmMac/UI/Components/Theme.h"

#include "TolmMac/UI/Components/DesktopAppearance.h"

#include <QCoreApplication>
#include <QHash>
#include <QWidget>

namespace tolm {

namespace {

struct Entry {
    Theme::Name name;
    const char* text;
    AdaptiveColor color;
};

// The rows must stand in the order of the Theme::Name values, because entry() uses the value as an
// index and checks nothing. A row out of place would give its neighbours' colours. Each row holds
// a colour and opacity for each of the two appearances.
const Entry entries[] = {
    {Theme::Name::panel, "panel", {0xFBFAF7, 1, 0x18191C, 1}},
    {Theme::Name::raised, "raised", {0xFFFFFF, 1, 0x222327, 1}},
    {Theme::Name::sunken, "sunken", {0xF2F0EB, 1, 0x1D1E21, 1}},
    {Theme::Name::sidebar, "sidebar", {0xF5F3EE, 1, 0x1C1D20, 1}},
    {Theme::Name::line, "line", {0x293C4C, 0.10, 0xFFFFFF, 0.08}},
    {Theme::Name::strongLine, "strongLine", {0x293C4C, 0.18, 0xFFFFFF, 0.14}},
    {Theme::Name::ink, "ink", {0x293C4C, 1, 0xF1F2EF, 1}},
    {Theme::Name::secondary, "secondary", {0x5E6E7A, 1, 0xA3A8AF, 1}},
    {Theme::Name::tertiary, "tertiary", {0x8D979E, 1, 0x6F747B, 1}},
    {Theme::Name::accent, "accent", {0x526F89, 1, 0x8FB0CF, 1}},
    {Theme::Name::success, "success", {0x3E8E64, 1, 0x6FCF97, 1}},
    {Theme::Name::warning, "warning", {0x946B32, 1, 0xE0A24E, 1}},
    {Theme::Name::danger, "danger", {0xB54B3B, 1, 0xF28B82, 1}},
    {Theme::Name::hover, "hover", {0x293C4C, 0.05, 0xFFFFFF, 0.06}},
    {Theme::Name::selection, "selection", {0x293C4C, 0.08, 0xFFFFFF, 0.10}},
    {Theme::Name::primaryFill, "primaryFill", {0x293C4C, 1, 0xF1F2EF, 1}},
    {Theme::Name::onPrimary, "onPrimary", {0xFFFFFF, 1, 0x16181B, 1}},
    {Theme::Name::userBubble, "userBubble", {0x344D5D, 1, 0x2C3036, 1}},
    {Theme::Name::awake, "awake", {0x5B6FB0, 1, 0x9AA8E6, 1}},
};

const Entry& entry(Theme::Name name) {
    return entries[static_cast<int>(name)];
}

} // namespace

const QList<Theme::Name>& Theme::allNames() {
    // Built from the table on the first call, so a new row appears here by itself.
    static const QList<Name> names = [] {
        QList<Name> list;
        for (const Entry& item : entries) {
            list.append(item.name);
        }
        return list;
    }();
    return names;
}

QString Theme::nameText(Name name) {
    return QString::fromLatin1(entry(name).text);
}

const AdaptiveColor& Theme::adaptive(Name name) {
    return entry(name).color;
}

QColor Theme::color(Name name, Appearance appearance) {
    return entry(name).color.resolved(appearance);
}

Theme& Theme::notifier() {
    // Created on first use and never deleted, so the reference stays valid while other objects are
    // torn down at exit.
    static Theme* theme = new Theme;
    return *theme;
}

Appearance Theme::appearance() {
    const Theme& theme = notifier();
    return theme.m_forced.value_or(theme.m_desktop);
}

// An empty value lifts the override and returns to the desktop's appearance. Forcing dark on a
// dark desktop changes nothing visible, so it sends no signal.
void Theme::forceAppearance(std::optional<Appearance> appearance) {
    Theme& theme = notifier();
    const Appearance before = Theme::appearance();
    theme.m_forced = appearance;
    if (Theme::appearance() != before) {
        Q_EMIT theme.changed();
    }
}

void Theme::setDesktopAppearance(Appearance appearance) {
    const Appearance before = Theme::appearance();
    // Stored even while an appearance is forced; it then sends no signal and shows once the
    // override is lifted.
    m_desktop = appearance;
    if (Theme::appearance() != before) {
        Q_EMIT changed();
    }
}

// Later calls return early, so the desktop is watched once. The application object should exist
// before the first call, as it becomes the watcher's parent.
void Theme::followDesktop() {
    Theme& theme = notifier();
    static DesktopAppearance* desktop = nullptr;
    if (desktop != nullptr) {
        return;
    }
    desktop = new DesktopAppearance(QCoreApplication::instance());
    QObject::connect(desktop, &DesktopAppearance::changed, &theme,
                     [&theme](Appearance appearance) { theme.setDesktopAppearance(appearance); });
    // Reading the current value after connecting means that a change in between is not missed.
    theme.setDesktopAppearance(desktop->current());
}

bool Theme::reduceMotion() {
    return notifier().m_reduceMotion;
}

void Theme::setReduceMotion(bool on) {
    Theme& theme = notifier();
    if (theme.m_reduceMotion != on) {
        theme.m_reduceMotion = on;
        Q_EMIT theme.changed();
    }
}

// The callback runs before this returns, so whatever it uses must be ready, even in a constructor.
// The connection ends when context is destroyed; binding the same widget twice runs both
// callbacks.
void Theme::bind(QWidget* context, std::function<void()> apply) {
    apply();
    QObject::connect(&notifier(), &Theme::changed, context, std::move(apply));
}

} // namespace tolm
