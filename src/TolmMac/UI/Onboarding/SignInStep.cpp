/*
 * Builds the sign-in form once and then lets render derive what is shown from the model, the two
 * text fields and m_usingEmail. Clicks go to the model as sign-in, send or verify requests; the
 * model's change signals and edits in the fields lead back to render. The e-mail way has two
 * stages in one form: first the address with its send button, then the locked address with the
 * code field. Focus is handled around the same path, because render disables the controls during
 * an attempt and must give the focus back afterwards.
 */
#include "TolmMac/UI/Onboarding/SignInStep.h"

#include "TolmMac/UI/Components/ActivitySpinner.h"
#include "TolmMac/UI/Components/AnswerField.h"
#include "TolmMac/UI/Components/Fonts.h"
#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/QuietButton.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Onboarding/SignInModel.h"
#include "TolmMac/UI/Onboarding/SignInProviderButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

namespace tolm {

namespace {

// Builds the rich text for the legal label, with both links on the site the model names. setPath
// replaces the whole path of the copied address, so a website ending in /home yields /terms and
// not /home/terms. The address is HTML-escaped because it lands inside a quoted attribute.
QString legalLine(const QUrl& website) {
    const auto page = [&website](const QString& path) {
        QUrl url = website;
        url.setPath(path);
        return url.toString(QUrl::FullyEncoded).toHtmlEscaped();
    };
    // The three values go in through one arg call, which replaces the markers in a single pass.
    // Chained calls could take a percent escape such as %20 inside the address for another marker.
    const QString link = QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>");
    const QString accent = Theme::accent().name();
    return QStringLiteral("By continuing, you agree to the ") +
           link.arg(page(QStringLiteral("/terms")), accent, QStringLiteral("Terms&nbsp;of&nbsp;Service")) +
           QStringLiteral(" and ") +
           link.arg(page(QStringLiteral("/privacy")), accent, QStringLiteral("Privacy&nbsp;Policy")) +
           QStringLiteral(".");
}

// Makes an input with the look both fields share. The accessible name is given separately because
// a placeholder such as a sample address does not say what the field is for. The object name set
// here is only a default, which the constructor replaces.
AnswerField* field(const QString& placeholder, const QString& name, QWidget* parent) {
    auto* made = new AnswerField(false, parent);
    made->setPlaceholderText(placeholder);
    made->setAccessibleName(name);
    made->setObjectName(name);
    made->setMinimumHeight(34);
    // A field that cannot be changed says so by its sunken fill; its text stays darker than a placeholder,
    // so a locked address never reads as an empty field.
    Theme::bind(made, [made] {
        QPalette colors = made->palette();
        colors.setColor(QPalette::Disabled, QPalette::Text, Theme::secondary());
        made->setPalette(colors);
        made->setStyleSheet(made->styleSheet() + QStringLiteral("QLineEdit:disabled { background: %1; }")
                                                     .arg(Theme::sunken().name(QColor::HexArgb)));
    });
    return made;
}

} // namespace

// Creates every widget up front; stages are later shown or hidden, not built. The nesting matters:
// the form sits inside m_choices and the code stage inside the form, so disabling m_choices locks
// all the inputs at once and hiding the form hides both e-mail stages.
SignInStep::SignInStep(SignInModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(12);
    heading->setContentsMargins(0, 0, 0, 8);
    auto* title =
        new ThemedLabel(QStringLiteral("Welcome to Tolm"), 30, Theme::Name::ink, QFont::Medium, this);
    QFont titleFont = title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    heading->addWidget(title);
    auto* subtitle = new ThemedLabel(QStringLiteral("Sign in or create your Tolm account."), 14,
                                     Theme::Name::secondary, QFont::Normal, this);
    subtitle->setAlignment(Qt::AlignCenter);
    heading->addWidget(subtitle);
    layout->addLayout(heading);

    // The notice is built in any case and shown by render only when the model says sign-in is not
    // configured. The row has an accessible name of its own, taken from its text.
    m_notice = new QWidget(this);
    m_notice->setObjectName(QStringLiteral("signIn.unavailable"));
    auto* noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    noticeRow->setSpacing(6);
    noticeRow->addStretch();
    noticeRow->addWidget(
        new SymbolView(QStringLiteral("exclamationmark.triangle"), 12.5, Theme::Name::warning));
    auto* noticeText = new ThemedLabel(QStringLiteral("Sign-in is unavailable in this build."), 12.5,
                                       Theme::Name::warning, QFont::Normal, m_notice);
    noticeRow->addWidget(noticeText);
    noticeRow->addStretch();
    m_notice->setAccessibleName(noticeText->text());
    layout->addWidget(m_notice);

    m_choices = new QWidget(this);
    auto* choices = new QVBoxLayout(m_choices);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(10);
    m_apple = new SignInProviderButton(OAuthProvider::apple, m_choices);
    m_apple->setObjectName(QStringLiteral("signIn.apple"));
    m_google = new SignInProviderButton(OAuthProvider::google, m_choices);
    m_google->setObjectName(QStringLiteral("signIn.google"));
    choices->addWidget(m_apple);
    choices->addWidget(m_google);
    m_continueWithEmail = new QuietButton(QStringLiteral("Continue with email"), m_choices);
    m_continueWithEmail->setObjectName(QStringLiteral("signIn.continueWithEmail"));
    choices->addWidget(m_continueWithEmail, 0, Qt::AlignHCenter);

    m_form = new QWidget(m_choices);
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 4, 0, 0);
    form->setSpacing(10);
    m_email = field(QStringLiteral("you@example.com"), QStringLiteral("Email"), m_form);
    m_email->setObjectName(QStringLiteral("signIn.email"));
    form->addWidget(m_email);
    m_send = new PrimaryButton(QStringLiteral("Email Me a Sign-In Code"), false, m_form);
    m_send->setObjectName(QStringLiteral("signIn.send"));
    form->addWidget(m_send);
    m_codeStage = new QWidget(m_form);
    auto* codeStage = new QVBoxLayout(m_codeStage);
    codeStage->setContentsMargins(0, 0, 0, 0);
    codeStage->setSpacing(10);
    m_code = field(QStringLiteral("Code from the email"), QStringLiteral("Code from the email"), m_codeStage);
    m_code->setObjectName(QStringLiteral("signIn.code"));
    codeStage->addWidget(m_code);
    auto* codeButtons = new QHBoxLayout;
    m_anotherEmail = new QuietButton(QStringLiteral("Use another email"), m_codeStage);
    m_anotherEmail->setObjectName(QStringLiteral("signIn.anotherEmail"));
    m_signIn = new PrimaryButton(QStringLiteral("Sign In"), false, m_codeStage);
    m_signIn->setObjectName(QStringLiteral("signIn.signIn"));
    codeButtons->addWidget(m_anotherEmail);
    codeButtons->addStretch();
    codeButtons->addWidget(m_signIn);
    codeStage->addLayout(codeButtons);
    form->addWidget(m_codeStage);
    choices->addWidget(m_form);
    layout->addWidget(m_choices);

    // The spinner and the error label are children of the step and not of m_choices, so they stay
    // enabled while an attempt has the choices disabled.
    m_progress = new ActivitySpinner(16, this);
    m_progress->setObjectName(QStringLiteral("signIn.progress"));
    m_progress->setAccessibleName(QStringLiteral("Signing in"));
    layout->addWidget(m_progress, 0, Qt::AlignHCenter);

    m_error = new ThemedLabel({}, 12.5, Theme::Name::danger, QFont::Normal, this);
    m_error->setObjectName(QStringLiteral("signIn.error"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    layout->addWidget(m_error);

    auto* legal = new QLabel(this);
    legal->setObjectName(QStringLiteral("signIn.legal"));
    legal->setTextFormat(Qt::RichText);
    legal->setOpenExternalLinks(true);
    legal->setTextInteractionFlags(Qt::TextBrowserInteraction);
    legal->setAlignment(Qt::AlignCenter);
    legal->setWordWrap(true);
    legal->setFont(Fonts::text(11.5));
    // The text is rebuilt together with the palette because the link colour is written into the
    // HTML, where a palette change would not reach it.
    Theme::bind(legal, [this, legal] {
        QPalette colors = legal->palette();
        colors.setColor(QPalette::WindowText, Theme::secondary());
        legal->setPalette(colors);
        legal->setText(legalLine(m_model.website()));
    });
    layout->addWidget(legal);

    connect(m_apple, &QAbstractButton::clicked, this, [this] { m_model.signIn(OAuthProvider::apple); });
    connect(m_google, &QAbstractButton::clicked, this, [this] { m_model.signIn(OAuthProvider::google); });
    // The form has to be made visible by render before the address field is given the focus.
    // Nothing sets m_usingEmail back to false, so once opened the form stays for the life of this
    // step.
    connect(m_continueWithEmail, &QAbstractButton::clicked, this, [this] {
        m_usingEmail = true;
        render();
        m_email->setFocus();
    });
    connect(m_email, &QLineEdit::textChanged, this, &SignInStep::render);
    connect(m_code, &QLineEdit::textChanged, this, &SignInStep::render);
    connect(m_send, &QAbstractButton::clicked, this, [this] { m_model.sendEmailCode(m_email->text()); });
    connect(m_code, &QLineEdit::returnPressed, this, &SignInStep::verify);
    connect(m_signIn, &QAbstractButton::clicked, this, &SignInStep::verify);
    // The sent flag is cleared before the focus call: render keeps the address field disabled
    // while the flag is set, and a disabled widget does not take the focus. The address itself is
    // kept for editing; only the code is emptied.
    connect(m_anotherEmail, &QAbstractButton::clicked, this, [this] {
        m_model.setEmailCodeSent(false);
        m_code->clear();
        m_email->setFocus();
    });
    // Each of these signals runs the same full render, which reads the model afresh, so the order
    // in which they arrive does not matter.
    connect(&m_model, &SignInModel::signingInChanged, this, &SignInStep::render);
    connect(&m_model, &SignInModel::signInErrorChanged, this, &SignInStep::render);
    connect(&m_model, &SignInModel::emailCodeSentChanged, this, &SignInStep::render);

    if (m_model.emailCodeSent()) {
        m_model.setEmailCodeSent(false);
    }
    // Sets the first state explicitly, since with no code pending nothing above has caused a
    // render.
    render();
}

// The fields are child widgets, so QWidget's destructor deletes them after the members of this
// class are already gone. A textChanged arriving then would run render on a half-destroyed object;
// cutting the connections to this step here prevents that.
SignInStep::~SignInStep() {
    m_email->disconnect(this);
    m_code->disconnect(this);
}

// Separators are ignored and not rejected: "123 456" and "123-456" both count 6, while "12345"
// counts 5.
int SignInStep::numericCount(const QString& code) {
    int count = 0;
    for (const QChar character : code) {
        count += character.isNumber() ? 1 : 0;
    }
    return count;
}

// Shared by the Return key in the code field and the "Sign In" button. The address field is locked
// while the code stage is shown, so its text is still the one present when that stage opened.
void SignInStep::verify() {
    m_model.verifyEmailCode(m_email->text(), m_code->text());
}

// Brings every widget in line with the current state and may be called at any time. Two steps
// depend on order: the focused widget is noted before m_choices is disabled, and keepFocusAcross
// comes last, when visibility and enabling are settled.
void SignInStep::render() {
    const bool signingIn = m_model.signingIn();
    const bool codeSent = m_model.emailCodeSent();
    // True only on the first render of an attempt, because m_wasSigningIn is updated at the end of
    // render. Later renders of the same attempt must not overwrite the note, as the focus has left
    // by then. Focus outside this step is recorded as null and so is not pulled in afterwards.
    if (signingIn && !m_wasSigningIn) {
        QWidget* focused = QApplication::focusWidget();
        m_focusBeforeAttempt = focused != nullptr && isAncestorOf(focused) ? focused : nullptr;
    }
    m_notice->setVisible(!m_model.signInConfigured());
    m_choices->setEnabled(!signingIn);
    m_continueWithEmail->setVisible(!m_usingEmail);
    m_form->setVisible(m_usingEmail);
    m_email->setEnabled(!codeSent);
    // The send button and the code stage exclude each other: exactly one of them is switched on,
    // depending on whether a code has been sent.
    m_send->setVisible(!codeSent);
    m_send->setEnabled(m_email->text().contains(QLatin1Char('@')));
    m_codeStage->setVisible(codeSent);
    m_signIn->setEnabled(numericCount(m_code->text()) >= 6);
    m_progress->setVisible(signingIn);
    const std::optional<QString> error = m_model.signInError();
    m_error->setText(error.value_or(QString()));
    // An error left from an earlier attempt is hidden while a new one runs, so it does not stand
    // beside the spinner.
    m_error->setVisible(error.has_value() && !signingIn);
    keepFocusAcross(signingIn);
}

// Acts only on the change from signing in to not signing in; every other call just records the
// state.
void SignInStep::keepFocusAcross(bool signingIn) {
    const bool attemptEnded = m_wasSigningIn && !signingIn;
    m_wasSigningIn = signingIn;
    if (!attemptEnded) {
        return;
    }
    // Taking the pointer out also clears it, so one attempt's widget is not reused after the next.
    // It is a QPointer, so a widget deleted in the meantime reads as null.
    QWidget* target = std::exchange(m_focusBeforeAttempt, nullptr);
    if (target == nullptr) {
        return;
    }
    // If the send button had the focus and is now hidden because a code was sent, the code field
    // takes over. That field may be hidden or disabled too, hence the second check, after which
    // the focus is left alone.
    if (!target->isVisible() || !target->isEnabled()) {
        target = m_code;
    }
    if (target->isVisible() && target->isEnabled()) {
        target->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace tolm
