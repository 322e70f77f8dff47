#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace tolm {

class ActivitySpinner;
class AnswerField;
class PrimaryButton;
class QuietButton;
class SignInModel;
class SignInProviderButton;
class ThemedLabel;

// Sign-in or sign-up with Apple or Google in the browser, or with a code sent by e-mail. It keeps only the
// form; the account's progress and outcome come from the model.
class SignInStep final : public QWidget {
    Q_OBJECT

public:
    // A code sent for an address this new form does not know is dropped, so the address can be typed again.
    explicit SignInStep(SignInModel& model, QWidget* parent = nullptr);
    // The fields empty themselves as they go, which must not reach this step any more.
    ~SignInStep() override;

    // Characters with the Unicode numeric property; at least six enable "Sign In".
    static int numericCount(const QString& code);

private:
    void render();
    void verify();
    // The choices are disabled while an attempt runs, which takes the keyboard focus away; when it ends the
    // focus comes back to the field or button that had it, or to the code field when that one is gone.
    void keepFocusAcross(bool signingIn);

    SignInModel& m_model;
    bool m_usingEmail = false;
    bool m_wasSigningIn = false;
    QPointer<QWidget> m_focusBeforeAttempt;
    QWidget* m_choices;
    SignInProviderButton* m_apple;
    SignInProviderButton* m_google;
    QuietButton* m_continueWithEmail;
    QWidget* m_form;
    AnswerField* m_email;
    PrimaryButton* m_send;
    QWidget* m_codeStage;
    AnswerField* m_code;
    QuietButton* m_anotherEmail;
    PrimaryButton* m_signIn;
    ActivitySpinner* m_progress;
    ThemedLabel* m_error;
    QWidget* m_notice;
};

} // namespace tolm
