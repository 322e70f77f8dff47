#include "Gallery.h"

#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/MenuBarIcon.h"
#include "TolmMac/UI/Components/NavigationGlyph.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/QuietButton.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/SymbolIcons.h"
#include "TolmMac/UI/Components/Theme.h"
#include "TolmMac/UI/Components/TolmMarkGeometry.h"
#include "TolmMac/UI/Components/TolmMarkView.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace tolm::gallery {

namespace {

constexpr qreal renderScale = 2;

// A page of components, each under a caption, on the window's background.
class Sheet final : public QWidget {
public:
    explicit Sheet(const QString& title, int columns = 3)
        : m_columns(columns) {
        setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, Theme::panel());
        setPalette(palette);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(24, 20, 24, 24);
        outer->setSpacing(16);
        auto* heading = new QLabel(title);
        heading->setTextFormat(Qt::PlainText);
        heading->setFont(Fonts::text(18, QFont::DemiBold));
        heading->setStyleSheet(QStringLiteral("color: %1").arg(Theme::ink().name(QColor::HexArgb)));
        outer->addWidget(heading);
        m_grid = new QGridLayout;
        m_grid->setHorizontalSpacing(28);
        m_grid->setVerticalSpacing(18);
        outer->addLayout(m_grid);
        outer->addStretch(1);
    }

    void add(const QString& caption, QWidget* item, int span = 1) {
        auto* cell = new QWidget;
        auto* layout = new QVBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto* label = new QLabel(caption);
        label->setTextFormat(Qt::PlainText);
        label->setFont(Fonts::text(11, QFont::Medium));
        label->setStyleSheet(QStringLiteral("color: %1").arg(Theme::tertiary().name(QColor::HexArgb)));
        layout->addWidget(label);
        layout->addWidget(item, 0, Qt::AlignLeft | Qt::AlignTop);
        if (m_column + span > m_columns) {
            m_column = 0;
            ++m_row;
        }
        m_grid->addWidget(cell, m_row, m_column, 1, span, Qt::AlignLeft | Qt::AlignTop);
        m_column += span;
    }

private:
    QGridLayout* m_grid = nullptr;
    int m_columns;
    int m_row = 0;
    int m_column = 0;
};

// Paints with a function, at a fixed size.
class Canvas final : public QWidget {
public:
    Canvas(QSize size, std::function<void(QPainter&)> draw)
        : m_draw(std::move(draw)) {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_draw(painter);
    }

private:
    std::function<void(QPainter&)> m_draw;
};

bool save(QWidget& sheet, const QString& path, QTextStream& log) {
    sheet.show();
    sheet.adjustSize();
    QPixmap pixmap(sheet.size() * renderScale);
    pixmap.setDevicePixelRatio(renderScale);
    pixmap.fill(Qt::transparent);
    sheet.render(&pixmap);
    sheet.hide();
    if (!pixmap.save(path)) {
        log << "cannot write " << path << "\n";
        return false;
    }
    log << path << "\n";
    return true;
}

StyledButton* inState(StyledButton* button, const QString& state) {
    if (state == QLatin1String("pressed")) {
        button->setDown(true);
    } else if (state == QLatin1String("disabled")) {
        button->setEnabled(false);
    } else if (state == QLatin1String("hover")) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(button, &enter);
    }
    return button;
}

std::unique_ptr<Sheet> buttonsSheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Buttons"), 4);
    const QStringList states{QStringLiteral("normal"), QStringLiteral("pressed"), QStringLiteral("disabled")};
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
        mark->setBreath(breath);
        sheet->add(QStringLiteral("mark breathing %1").arg(breath), mark);
    }
    sheet->add(QStringLiteral("design box 214 x 192"), new Canvas(QSize(230, 208), [](QPainter& painter) {
                   const QRectF box(8, 8, 214, 192);
                   painter.setPen(QPen(Theme::danger(), 1));
                   painter.drawRect(box);
                   painter.fillPath(TolmMarkGeometry::path(box), Theme::accent());
               }));
    sheet->add(QStringLiteral("parts {1} and {0, 2}"), new Canvas(QSize(230, 208), [](QPainter& painter) {
                   const QRectF box(8, 8, 214, 192);
                   painter.fillPath(TolmMarkGeometry::path(box, {1}), Theme::warning());
                   painter.fillPath(TolmMarkGeometry::path(box, {0, 2}), Theme::success());
               }));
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
                       const QColor color = Theme::ink();
                       painter.drawImage(QPointF(4, 4), MenuBarIcon::image(badge, color, 1));
                       const QImage large = MenuBarIcon::image(badge, color, 4);
                       painter.setPen(QPen(Theme::line(), 1));
                       painter.drawRect(QRectF(35.5, 3.5, 73, 65));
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
                       painter.strokePath(NavigationGlyph::outline(page, QRectF(108, 14, 60, 24)), pen);
                   }));
    }
    return sheet;
}

std::unique_ptr<Sheet> symbolsSheet() {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Symbols"), 8);
    for (const QString& name : SymbolIcons::names()) {
        sheet->add(name, new Canvas(QSize(96, 28), [name](QPainter& painter) {
                       SymbolIcons::paint(painter, name, QRectF(0, 0, 28, 28), Theme::ink());
                       SymbolIcons::paint(painter, name, QRectF(40, 6, 16, 16), Theme::accent());
                       SymbolIcons::paint(painter, name, QRectF(68, 9, 11, 11), Theme::secondary());
                   }));
    }
    return sheet;
}

} // namespace

bool renderAll(const QString& folder, QTextStream& log) {
    if (!Fonts::load()) {
        log << "warning: Inter or JetBrains Mono could not be loaded; using the default fonts\n";
    }
    const std::pair<Appearance, const char*> looks[] = {{Appearance::light, "light"},
                                                        {Appearance::dark, "dark"}};
    const std::pair<const char*, std::function<std::unique_ptr<Sheet>()>> sheets[] = {
        {"buttons", buttonsSheet},
        {"mark", markSheet},
        {"symbols", symbolsSheet},
    };
    bool ok = true;
    for (const auto& [appearance, lookName] : looks) {
        Theme::forceAppearance(appearance);
        for (const auto& [sheetName, make] : sheets) {
            std::unique_ptr<Sheet> sheet = make();
            ok = save(*sheet,
                      QStringLiteral("%1/%2-%3.png")
                          .arg(folder, QLatin1String(sheetName), QLatin1String(lookName)),
                      log) &&
                 ok;
        }
    }
    return ok;
}

} // namespace tolm::gallery
