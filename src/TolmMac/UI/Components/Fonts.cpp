#include "TolmMac/UI/Components/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

#include <cmath>

namespace tolm::Fonts {

namespace {

const char* const textFiles[] = {
    "/usr/share/fonts/opentype/inter/Inter-Light.otf",
    "/usr/share/fonts/opentype/inter/Inter-Regular.otf",
    "/usr/share/fonts/opentype/inter/Inter-Medium.otf",
    "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf",
    "/usr/share/fonts/opentype/inter/Inter-Bold.otf",
    "/usr/share/fonts/opentype/inter/Inter-Italic.otf",
    "/usr/share/fonts/opentype/inter/Inter-MediumItalic.otf",
    "/usr/share/fonts/opentype/inter/Inter-SemiBoldItalic.otf",
    "/usr/share/fonts/opentype/inter/Inter-BoldItalic.otf",
};
const char* const codeFiles[] = {
    "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf",
    "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Medium.ttf",
    "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf",
    "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Italic.ttf",
};

// The light and medium files name families of their own; these two make up "Quicksand".
const char* const roundedFiles[] = {
    "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf",
    "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf",
};

// The desktop's usual text size.
constexpr double defaultPixelSize = 13;

struct Loaded {
    QString text;
    QString rounded;
};

// The files sit in the system's font folders: where its font configuration already lists the family,
// registering them again would only read every file a second time before the first frame.
template <std::size_t N> QString loadFamily(const QString& name, const char* const (&files)[N]) {
    if (QFontDatabase::hasFamily(name)) {
        return name;
    }
    QString family;
    for (const char* file : files) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        if (id >= 0 && family.isEmpty()) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) {
                family = families.constFirst();
            }
        }
    }
    return family;
}

const Loaded& loaded() {
    static const Loaded fonts{loadFamily(QStringLiteral("Inter"), textFiles),
                              loadFamily(QStringLiteral("Quicksand"), roundedFiles)};
    return fonts;
}

// Code shows only in replies and commands, seldom on the first screen: its files are read when it is
// first asked for, not at start.
const QString& loadedCode() {
    static const QString family = loadFamily(QStringLiteral("JetBrains Mono"), codeFiles);
    return family;
}

} // namespace

bool load() {
    const bool complete = !loaded().text.isEmpty() && !loaded().rounded.isEmpty();
    // Widgets without a font of their own (the menu bar, menus, tooltips) use the text face too, so that
    // no second family is opened for them.
    if (!loaded().text.isEmpty() && qGuiApp != nullptr && QGuiApplication::font().family() != loaded().text) {
        QGuiApplication::setFont(text(defaultPixelSize));
    }
    return complete;
}

QString textFamily() {
    return loaded().text.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()
                                   : loaded().text;
}

QString codeFamily() {
    return loadedCode().isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont).family()
                                  : loadedCode();
}

QString roundedFamily() {
    return loaded().rounded.isEmpty() ? textFamily() : loaded().rounded;
}

void setPixelSize(QFont& font, double pixelSize) {
    if (std::abs(pixelSize - std::round(pixelSize)) < 0.01) {
        font.setPixelSize(int(std::round(pixelSize)));
    } else {
        font.setPointSizeF(pixelSize * 0.75);
    }
}

QFont text(double pixelSize, QFont::Weight weight) {
    QFont font(textFamily());
    setPixelSize(font, pixelSize);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont rounded(double pixelSize, QFont::Weight weight) {
    QFont font(roundedFamily());
    setPixelSize(font, pixelSize);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QFont code(double pixelSize, QFont::Weight weight) {
    QFont font(codeFamily());
    font.setStyleHint(QFont::Monospace);
    setPixelSize(font, pixelSize);
    font.setWeight(weight);
    // Latin text is then laid out glyph by glyph, without the font's ligatures and contextual forms.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace tolm::Fonts
