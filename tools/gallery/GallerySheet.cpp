/*
 * Lays out captioned widgets in a grid under a heading and turns a finished widget into a PNG.
 * Items are placed in the order they are added, left to right, and the row and column kept between
 * calls decide where the next one goes. save then shows, measures, draws and hides the widget.
 */
#include "GallerySheet.h"

#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/Theme.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace tolm::gallery {

namespace {

constexpr qreal renderScale = 2;

} // namespace

Sheet::Sheet(const QString& title, int columns)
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
    // The stretch takes spare height, so the grid stays under the heading.
    outer->addStretch(1);
}

void Sheet::add(const QString& caption, QWidget* item, int span) {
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
    // An item that does not fit starts a new row and leaves the rest of the old one empty. With 3
    // columns, a span of 2 at column 2 gives 4 > 3, so it goes to column 0 of the next row and the
    // following item to column 2.
    if (m_column + span > m_columns) {
        m_column = 0;
        ++m_row;
    }
    m_grid->addWidget(cell, m_row, m_column, 1, span, Qt::AlignLeft | Qt::AlignTop);
    m_column += span;
}

bool save(QWidget& sheet, const QString& path, QTextStream& log) {
    sheet.show();
    sheet.adjustSize();
    // Widgets whose height follows their width settle over a few layout passes.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
        sheet.adjustSize();
    }
    QPixmap pixmap(sheet.size() * renderScale);
    // A 400 by 300 sheet gets 800 by 600 pixels. The ratio must be set before rendering, or the
    // sheet would fill just the top left quarter.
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

} // namespace tolm::gallery
