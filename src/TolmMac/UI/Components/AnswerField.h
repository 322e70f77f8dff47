#pragma once

#include <QLineEdit>

namespace tolm {

// A one-line answer in a rounded, bordered field; a secret one shows dots for what is typed.
class AnswerField final : public QLineEdit {
    Q_OBJECT

public:
    explicit AnswerField(bool secret, QWidget* parent = nullptr);
    // Empties the field, so that a secret is not kept after use.
    ~AnswerField() override;

    bool isSecret() const { return echoMode() == QLineEdit::Password; }

private:
    void applyLook();
};

} // namespace tolm
