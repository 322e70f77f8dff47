#pragma once

#include <QString>
#include <QTextStream>
#include <QWidget>

class QGridLayout;

namespace tolm::gallery {

// A page of components, each under a caption, on the window's background.
class Sheet final : public QWidget {
public:
    explicit Sheet(const QString& title, int columns = 3);

    void add(const QString& caption, QWidget* item, int span = 1);

private:
    QGridLayout* m_grid = nullptr;
    int m_columns;
    int m_row = 0;
    int m_column = 0;
};

// Renders the widget at twice its size to a PNG file and names the file in the log; false when it could not
// be written.
bool save(QWidget& sheet, const QString& path, QTextStream& log);

} // namespace tolm::gallery
