#pragma once

#include "TolmMac/UI/Components/AdaptiveColor.h"
#include "TolmMac/UI/Components/Appearance.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tolm {

// The application's palette: every view takes its colours from here, resolved for the current look.
class Theme final : public QObject {
    Q_OBJECT

public:
    enum class Name {
        panel,
        raised,
        sunken,
        sidebar,
        line,
        strongLine,
        ink,
        secondary,
        tertiary,
        accent,
        success,
        warning,
        danger,
        hover,
        selection,
        primaryFill,
        onPrimary,
        userBubble,
        awake,
    };

    static const QList<Name>& allNames();
    static QString nameText(Name name);
    static const AdaptiveColor& adaptive(Name name);
    static QColor color(Name name, Appearance appearance);
    static QColor color(Name name) { return color(name, appearance()); }

    static QColor panel() { return color(Name::panel); }
    static QColor raised() { return color(Name::raised); }
    static QColor sunken() { return color(Name::sunken); }
    static QColor sidebar() { return color(Name::sidebar); }
    static QColor line() { return color(Name::line); }
    static QColor strongLine() { return color(Name::strongLine); }
    static QColor ink() { return color(Name::ink); }
    static QColor secondary() { return color(Name::secondary); }
    static QColor tertiary() { return color(Name::tertiary); }
    static QColor accent() { return color(Name::accent); }
    static QColor success() { return color(Name::success); }
    static QColor warning() { return color(Name::warning); }
    static QColor danger() { return color(Name::danger); }
    static QColor hover() { return color(Name::hover); }
    static QColor selection() { return color(Name::selection); }
    static QColor primaryFill() { return color(Name::primaryFill); }
    static QColor onPrimary() { return color(Name::onPrimary); }
    static QColor userBubble() { return color(Name::userBubble); }
    static QColor awake() { return color(Name::awake); }

    // The look shown now: the forced one when set, else the desktop's.
    static Appearance appearance();
    // Renders and tests force a look; nothing follows the desktop until the force is lifted with nullopt.
    static void forceAppearance(std::optional<Appearance> appearance);
    // Starts following the desktop's colour scheme (its settings portal where there is one, else the
    // lightness of the palette). Call once, after the application object exists.
    static void followDesktop();
    // Whether the system asks for reduced motion; Linux desktops have no common switch, so it is set here.
    static bool reduceMotion();
    static void setReduceMotion(bool on);

    // Calls apply now and again whenever the look or the motion setting changes, for as long as context
    // lives.
    static void bind(QWidget* context, std::function<void()> apply);

    static Theme& notifier();

Q_SIGNALS:
    void changed();

private:
    Theme() = default;
    void setDesktopAppearance(Appearance appearance);

    std::optional<Appearance> m_forced;
    Appearance m_desktop = Appearance::light;
    bool m_reduceMotion = false;

    friend class DesktopAppearance;
};

} // namespace tolm
