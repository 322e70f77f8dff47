#pragma once

#include <QWidget>

#include <optional>

namespace tolm {

class ThemedLabel;

// The title block of a page: a title, an optional line under it, and controls at the trailing end that sit
// on the title's first line.
class PageHeader final : public QWidget {
    Q_OBJECT

public:
    PageHeader(const QString& title, const std::optional<QString>& subtitle, QWidget* trailing = nullptr,
               QWidget* parent = nullptr);

    ThemedLabel* titleLabel() const { return m_title; }
    // Nothing when the header has no subtitle.
    ThemedLabel* subtitleLabel() const { return m_subtitle; }

private:
    ThemedLabel* m_title;
    ThemedLabel* m_subtitle = nullptr;
};

} // namespace tolm
