#pragma once

#include <QWidget>

namespace tolm {

class ThemedLabel;

// The placeholder of an empty page or list: a symbol, a title and a message, centred in all the space given.
class EmptyState final : public QWidget {
    Q_OBJECT

public:
    EmptyState(const QString& symbol, const QString& title, const QString& message,
               QWidget* parent = nullptr);

    ThemedLabel* titleLabel() const { return m_title; }
    ThemedLabel* messageLabel() const { return m_message; }

    static constexpr int messageMaximumWidth = 360;

private:
    ThemedLabel* m_title;
    ThemedLabel* m_message;
};

} // namespace tolm
