#pragma once

#include <QDialog>

namespace tolm {

// How to let a blocked helper run on this system: the command that unmasks its units and who the system's
// policy lets keep the machine awake. It stands where other systems open their background-items settings.
class HelperSetupGuide final : public QDialog {
    Q_OBJECT

public:
    static inline const QString unmaskCommand =
        QStringLiteral("sudo systemctl unmask tolm-awake.socket tolm-awake.service");
    static inline const QString policyAction = QStringLiteral("com.ardenfel.tolm.mac.awake.hold");

    explicit HelperSetupGuide(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolm
