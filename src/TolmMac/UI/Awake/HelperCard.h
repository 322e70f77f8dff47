#pragma once

#include <QWidget>

namespace tolm {

class AwakeControls;
class PrimaryButton;
class SecondaryButton;
class ThemedLabel;

// What keeps the helper from working and the way out: an administrator's block to lift (its units are
// masked), or why lid-closed mode cannot run here. It follows the helper state while shown; its presenter
// shows it only in those states.
class HelperCard final : public QWidget {
    Q_OBJECT

public:
    static inline const QString approvalTitle = QStringLiteral("Allow the Tolm helper on this computer");
    static inline const QString approvalMessage = QStringLiteral(
        "An administrator has masked the helper's systemd units, so it cannot be turned on. Unmask them "
        "once, then check again.");

    explicit HelperCard(AwakeControls& controls, QWidget* parent = nullptr);

    QString title() const;
    QString message() const;

Q_SIGNALS:
    // "Show How" asks to be shown how to let the helper run.
    void settingsRequested();
    // A check that failed outside the controller's own state, with its sentence.
    void checkFailed(const QString& sentence);

private:
    void refresh();
    void checkAgain();

    AwakeControls& m_controls;
    ThemedLabel* m_title;
    ThemedLabel* m_message;
    PrimaryButton* m_openButton;
    SecondaryButton* m_checkButton;
};

} // namespace tolm
