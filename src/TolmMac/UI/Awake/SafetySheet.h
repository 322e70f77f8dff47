#pragma once

#include <QDialog>

class QCheckBox;

namespace tolm {

class PrimaryButton;
class SecondaryButton;

// The one-time safety notice shown before lid-closed mode first starts. It records and starts nothing: it
// reports the choice and its presenter closes it. Each sheet is shown once, so the
// acknowledgement starts unticked at every showing.
class SafetySheet final : public QDialog {
    Q_OBJECT

public:
    explicit SafetySheet(QWidget* parent = nullptr);

    bool understood() const;
    QCheckBox* understoodBox() const { return m_understood; }
    PrimaryButton* confirmButton() const { return m_confirm; }
    SecondaryButton* cancelButton() const { return m_cancel; }

    // Escape and the window's close button cancel.
    void reject() override;

Q_SIGNALS:
    void confirmed();
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyLook();

    QCheckBox* m_understood;
    SecondaryButton* m_cancel;
    PrimaryButton* m_confirm;
};

} // namespace tolm
