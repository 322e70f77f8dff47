/*
 * Lists the known assistants during onboarding and tells the user, for each, whether it can be
 * used or what to do next. The constructor builds a row for every provider and keeps its
 * changeable parts in m_rows under that provider. The model owns the findings: Check Again asks it
 * to detect once more, its installsChanged signal runs render, and render turns each install into
 * a sentence, a symbol and a spoken state through detail and ready. Continue leads on through next
 * and does not depend on what was found.
 */
#include "TolmMac/UI/Onboarding/AssistantsStep.h"

#include "TolmMac/UI/Components/PrimaryButton.h"
#include "TolmMac/UI/Components/ProviderGlyph.h"
#include "TolmMac/UI/Components/QuietButton.h"
#include "TolmMac/UI/Components/SymbolView.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Onboarding/OnboardingModel.h"
#include "TolmMac/UI/Onboarding/ReturnKey.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolm {

AssistantsStep::AssistantsStep(OnboardingModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(
        new ThemedLabel(QStringLiteral("Your assistants"), 22, Theme::Name::ink, QFont::DemiBold, this));

    for (AssistantProvider provider : AssistantProviders::allCases()) {
        // The provider's raw value goes into the object names of the row and its parts, so
        // changing that value renames the widgets for any code that looks them up.
        const QString id = AssistantProviders::rawValue(provider);
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("assistants.") + id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        line->addWidget(new ProviderGlyph(provider, 34, row), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(new ThemedLabel(AssistantProviders::displayName(provider), 15, Theme::Name::ink,
                                         QFont::DemiBold, row));
        auto* detail = new ThemedLabel({}, 12.5, Theme::Name::secondary, QFont::Normal, row);
        detail->setObjectName(QStringLiteral("assistants.") + id + QStringLiteral(".detail"));
        detail->setWordWrap(true);
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        // The mark starts in its not-found form, and the render call at the end of the constructor
        // replaces it where an install is ready.
        auto* mark = new SymbolView(QStringLiteral("minus.circle"), 16, Theme::Name::tertiary, row);
        mark->setObjectName(QStringLiteral("assistants.") + id + QStringLiteral(".mark"));
        line->addWidget(mark, 0, Qt::AlignTop);
        row->setAccessibleName(AssistantProviders::displayName(provider));
        // Only the parts that render changes are stored. The provider is the key, which lets
        // render look up the matching install without relying on the order of the rows.
        m_rows.insert(provider, Row{detail, mark});
        layout->addWidget(row);
    }

    auto* buttons = new QHBoxLayout;
    auto* checkAgain = new QuietButton(QStringLiteral("Check Again"), this);
    checkAgain->setObjectName(QStringLiteral("assistants.checkAgain"));
    auto* proceed = new PrimaryButton(QStringLiteral("Continue"), true, this);
    proceed->setObjectName(QStringLiteral("assistants.continue"));
    bindReturnKey(proceed);
    buttons->addWidget(checkAgain);
    buttons->addStretch();
    buttons->addWidget(proceed);
    layout->addLayout(buttons);

    // The click only starts the detection. The rows are redrawn through the installsChanged
    // connection below, not from a result returned here.
    connect(checkAgain, &QAbstractButton::clicked, this, [this] { m_model.detectAssistants(); });
    connect(proceed, &QAbstractButton::clicked, this, &AssistantsStep::next);
    connect(&m_model, &OnboardingModel::installsChanged, this, &AssistantsStep::render);
    render();
}

bool AssistantsStep::ready(const std::optional<AssistantInstall>& install) {
    // An install that was found but has no executable is not ready. A desktop application on its
    // own therefore leaves the row with the minus mark.
    return install && install->executable;
}

QString AssistantsStep::detail(AssistantProvider provider, const std::optional<AssistantInstall>& install) {
    const bool fromApp = install && install->bundledIn;
    const bool tool = ready(install);
    // Within a provider the tests run from the most specific finding to none at all, and the first
    // match returns, so their order decides the wording.
    switch (provider) {
    case AssistantProvider::claude:
        // A tool that comes from an app is tested before the plain tool. An install with both an
        // executable and bundledIn set would match either test, and this order gives it the
        // sentence about the app.
        if (fromApp) {
            return QStringLiteral("Ready. Tolm uses the Claude Code that the Claude app downloaded, so new "
                                  "sessions appear here and on your phone.");
        }
        if (tool) {
            return QStringLiteral(
                "Ready. Tolm starts Claude with its Tolm channel, so new sessions appear here "
                "and on your phone.");
        }
        // This point is reached only when no usable tool was found, so the desktop app is present
        // but has not yet supplied one. The advice is then to open it, not to install something.
        if (install && install->desktopApp) {
            return QStringLiteral(
                "Open the Claude app once so that it gets Claude Code. Then choose Check Again.");
        }
        return QStringLiteral(
            "Install the Claude app or Claude Code to use it with Tolm. Then choose Check Again.");
    case AssistantProvider::codex:
        if (fromApp) {
            // Reading bundledIn is valid here because fromApp is true only when both the install
            // and this value are present. It is inserted as the name of the app.
            return QStringLiteral("Ready. Tolm uses the Codex that comes with ") + *install->bundledIn +
                   QStringLiteral(". It can start Codex sessions in your projects.");
        }
        if (tool) {
            return QStringLiteral(
                "Ready. Tolm can start Codex sessions in your projects, even in the background.");
        }
        return QStringLiteral(
            "Install ChatGPT or the Codex command-line tool to use it with Tolm. Then choose Check Again.");
    case AssistantProvider::quib:
        // This provider has just two outcomes; neither bundledIn nor desktopApp affects its text.
        if (tool) {
            return QStringLiteral("Ready. Tolm runs Zudivuv through Cursor on this Mac.");
        }
        return QStringLiteral("Install Cursor and sign in, then choose Check Again. Tolm runs Zudivuv with "
                              "Cursor on this Mac.");
    }
    // Each listed provider returns inside the switch, so this covers only a value outside those
    // cases and gives an empty text.
    return {};
}

void AssistantsStep::render() {
    const AssistantInstalls installs = m_model.installs();
    for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row) {
        // A provider without an entry becomes an empty optional, which detail and ready both
        // accept. Such a row gets its install advice, the minus symbol and the spoken state "Not
        // found".
        const auto found = installs.constFind(row.key());
        const std::optional<AssistantInstall> install =
            found == installs.constEnd() ? std::nullopt : std::optional<AssistantInstall>(*found);
        row->detail->setText(detail(row.key(), install));
        const bool isReady = ready(install);
        row->mark->setSymbol(isReady ? QStringLiteral("checkmark.circle.fill")
                                     : QStringLiteral("minus.circle"));
        row->mark->setColor(isReady ? Theme::Name::success : Theme::Name::tertiary);
        row->mark->setAccessibleName(isReady ? QStringLiteral("Ready") : QStringLiteral("Not found"));
        // The label was created with the row as its parent, so parentWidget is the row itself.
        // Putting the label inside another widget would send the description there instead. The
        // text must already be set, since it is read back from the label.
        row->detail->parentWidget()->setAccessibleDescription(row->detail->text());
    }
}

} // namespace tolm
