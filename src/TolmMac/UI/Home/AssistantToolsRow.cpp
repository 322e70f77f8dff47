/*
 * Builds the widgets of one assistant's row once and then refills them in render() from two
 * sources: the row value given to the constructor or setRow(), and the installs and setup flag
 * read from the feed. Feed signals, setRow() and both ends of a retry all lead to render(). The
 * static functions turn a state into pill, detail, colour and button title without touching a
 * widget. An empty button title means the state offers no action, which hides the button and the
 * spinner alike.
 */
#include "TolmMac/UI/Home/AssistantToolsRow.h"

#include "TolmMac/Support/DetachedTask.h"
#include "TolmMac/UI/Components/ActivitySpinner.h"
#include "TolmMac/UI/Components/ProviderGlyph.h"
#include "TolmMac/UI/Components/SecondaryButton.h"
#include "TolmMac/UI/Components/ThemedLabel.h"
#include "TolmMac/UI/Home/AssistantToolsFeed.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace tolm {

using Kind = AssistantToolsStatus::State::Kind;

AssistantToolsRow::AssistantToolsRow(const AssistantToolsStatus& row, AssistantToolsFeed& feed,
                                     QWidget* parent)
    : QWidget(parent)
    , m_row(row)
    , m_feed(feed) {
    // The provider's raw value makes the name differ between providers, so a row can be found by
    // object name.
    setObjectName(QStringLiteral("assistantTools.") + AssistantProviders::rawValue(row.provider));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 9, 0, 9);
    layout->setSpacing(12);
    layout->addWidget(new ProviderGlyph(row.provider, 22, this), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* names = new QHBoxLayout;
    names->setSpacing(6);
    auto* name = new ThemedLabel(row.appName(), 13.5, Theme::Name::ink, QFont::Medium, this);
    name->setObjectName(QStringLiteral("name"));
    m_from = new ThemedLabel({}, 12, Theme::Name::tertiary, QFont::Normal, this);
    m_from->setObjectName(QStringLiteral("from"));
    names->addWidget(name, 0, Qt::AlignBaseline);
    names->addWidget(m_from, 0, Qt::AlignBaseline);
    names->addStretch(1);
    texts->addLayout(names);
    m_detail = new ThemedLabel({}, 12, Theme::Name::secondary, QFont::Normal, this);
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->setWordWrap(true);
    texts->addWidget(m_detail);
    layout->addLayout(texts, 1);
    // Tops the gap before the pill up to 12: with the spacing at 12 this adds 0, and with a
    // spacing of 8 it would add 4.
    layout->addSpacing(12 - layout->spacing());

    m_pill = new StatePill(pill(row.state), this);
    m_pill->setObjectName(QStringLiteral("pill"));
    layout->addWidget(m_pill, 0, Qt::AlignVCenter);

    m_button = new SecondaryButton({}, false, this);
    m_button->setObjectName(QStringLiteral("button"));
    layout->addWidget(m_button, 0, Qt::AlignVCenter);
    // The slot is shown and hidden rather than the spinner, so the whole 32 pixel column comes and
    // goes. The 16 pixel spinner sits centred in it with 8 pixels on either side.
    m_spinnerSlot = new QWidget(this);
    m_spinnerSlot->setFixedWidth(32);
    auto* slot = new QHBoxLayout(m_spinnerSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new ActivitySpinner(16, m_spinnerSlot);
    spinner->setObjectName(QStringLiteral("spinner"));
    spinner->setAccessibleName(QStringLiteral("Setting up"));
    slot->addWidget(spinner, 0, Qt::AlignCenter);
    layout->addWidget(m_spinnerSlot, 0, Qt::AlignVCenter);

    connect(m_button, &QAbstractButton::clicked, this, &AssistantToolsRow::retry);
    connect(&m_feed, &AssistantToolsFeed::setupRunningChanged, this, &AssistantToolsRow::render);
    connect(&m_feed, &AssistantToolsFeed::installsChanged, this, &AssistantToolsRow::render);
    // Fills the labels and the button, which were created with empty text.
    render();
}

StatePill::Look AssistantToolsRow::pill(const AssistantToolsStatus::State& state) {
    switch (state.kind()) {
    case Kind::ready:
        return {QStringLiteral("Ready"), Theme::Name::success, false};
    case Kind::restartOpenSessions:
        return {QStringLiteral("Restart open sessions"), Theme::Name::accent, false};
    case Kind::loading:
        return {QStringLiteral("Loading"), Theme::Name::accent, true};
    case Kind::notInstalled:
        return {QStringLiteral("Not installed"), Theme::Name::tertiary, false};
    case Kind::failed:
        return {QStringLiteral("Not set up"), Theme::Name::danger, false};
    }
    // Each kind returns above, and reaching this line is undefined behaviour, so a new kind needs
    // its own case first.
    Q_UNREACHABLE();
    return {};
}

// Takes the whole row rather than the state alone, because loading names the app and notInstalled
// depends on the provider. A failure shows the message carried by the state unchanged.
QString AssistantToolsRow::detail(const AssistantToolsStatus& row) {
    switch (row.state.kind()) {
    case Kind::ready:
        return QStringLiteral("Tolm tools are on.");
    case Kind::restartOpenSessions:
        return QStringLiteral("New sessions have the tools.");
    case Kind::loading:
        return row.appName() + QStringLiteral(" loads the tools in a moment.");
    case Kind::notInstalled:
        switch (row.provider) {
        case AssistantProvider::claude:
            return QStringLiteral("Install the Claude app or Claude Code to use Tolm tools.");
        case AssistantProvider::codex:
            return QStringLiteral("Install ChatGPT or the Codex command-line tool to use Tolm tools.");
        case AssistantProvider::quib:
            // Zudivuv runs through Cursor, so Cursor is what is missing.
            return QStringLiteral("Install Cursor to use Tolm tools.");
        }
        // Reached only by a provider without a case above, which then runs into Q_UNREACHABLE, so
        // a new provider needs its own text here.
        break;
    case Kind::failed:
        return row.state.message();
    }
    Q_UNREACHABLE();
    return {};
}

// A failed row uses the warning colour here while its pill uses danger. The three states that
// break share the secondary colour.
Theme::Name AssistantToolsRow::detailColor(const AssistantToolsStatus::State& state) {
    switch (state.kind()) {
    case Kind::notInstalled:
        return Theme::Name::tertiary;
    case Kind::failed:
        return Theme::Name::warning;
    case Kind::ready:
    case Kind::restartOpenSessions:
    case Kind::loading:
        break;
    }
    return Theme::Name::secondary;
}

QString AssistantToolsRow::buttonTitle(const AssistantToolsStatus::State& state) {
    switch (state.kind()) {
    case Kind::notInstalled:
        return QStringLiteral("Check again");
    case Kind::failed:
        return QStringLiteral("Try again");
    case Kind::ready:
    case Kind::restartOpenSessions:
    case Kind::loading:
        break;
    }
    return {};
}

// Replaces the row and redraws without comparing. The glyph, name label and object name are set
// only in the constructor, so the new row must be for the same provider. A retry in progress keeps
// its flag.
void AssistantToolsRow::setRow(const AssistantToolsStatus& row) {
    m_row = row;
    render();
}

void AssistantToolsRow::render() {
    // Held in a local so that the iterator below points into a container that lives until the end
    // of the method.
    const AssistantInstalls installs = m_feed.installs();
    const auto install = installs.constFind(m_row.provider);
    // The end check must come first, because the iterator may not be dereferenced when the
    // provider has no entry. The flag then guards the access to bundledIn below.
    const bool bundled = install != installs.constEnd() && install->bundledIn.has_value();
    m_from->setText(bundled ? QStringLiteral("from ") + *install->bundledIn : QString());
    m_from->setVisible(bundled);
    m_detail->setText(detail(m_row));
    m_detail->setColor(detailColor(m_row.state));
    const StatePill::Look look = pill(m_row.state);
    m_pill->setLook(look);

    const QString title = buttonTitle(m_row.state);
    // Covers this row's own retry as well as a setup started elsewhere. For example, a failed row
    // shows "Try again" when idle and the spinner when busy, while a ready row shows neither.
    const bool busy = m_retrying || m_feed.setupRunning();
    m_button->setText(title);
    m_button->setAccessibleName(title);
    m_button->setAccessibleDescription(QStringLiteral("Sets up Tolm tools for ") + m_row.appName() +
                                       QStringLiteral(" again"));
    m_button->setVisible(!title.isEmpty() && !busy);
    m_spinnerSlot->setVisible(!title.isEmpty() && busy);

    setAccessibleName(m_row.appName() + QStringLiteral(", ") + look.text);
    setAccessibleDescription(m_detail->text());
}

void AssistantToolsRow::retry() {
    // Set before the task starts, so the button gives way to the spinner at once, before the feed
    // reports a running setup.
    m_retrying = true;
    render();
    // The model reports a failure as its notice.
    runDetached(
        this,
        [&feed = m_feed]() -> QCoro::Task<> {
            // A setup already under way is not started a second time; the task then ends without
            // waiting. The lambda refers to the feed directly, so the feed must outlive the task.
            if (!feed.setupRunning()) {
                co_await feed.restartConnectorForUpdate();
            }
        },
        [this] {
            // Cleared before rendering, or the spinner would stay. If the feed still reports a
            // setup, busy remains true and the button returns on a later feed signal.
            m_retrying = false;
            render();
        });
}

} // namespace tolm
