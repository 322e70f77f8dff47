#pragma once

#include <QWidget>

#include <functional>

namespace tolm {

class AwakeControls;
class PrimaryButton;
class SecondaryButton;
class ThemedLabel;

// What keeps the helper from working and the way out: approval still to give, or why lid-closed mode
// cannot run here. It follows the helper state while shown; its presenter shows it only in those states.
class HelperCard final : public QWidget {
    Q_OBJECT

public:
    // `openSettings` shows where the helper is allowed to run.
    HelperCard(AwakeControls& controls, std::function<void()> openSettings, QWidget* parent = nullptr);

    QString title() const;
    QString message() const;

Q_SIGNALS:
    // A check that failed outside the controller's own state, with its sentence.
    void checkFailed(const QString& sentence);

private:
    void refresh();
    void checkAgain();

    AwakeControls& m_controls;
    std::function<void()> m_openSettings;
    ThemedLabel* m_title;
    ThemedLabel* m_message;
    PrimaryButton* m_openButton;
    SecondaryButton* m_checkButton;
};

} // namespace tolm
