/*
 * Tests how assistant sessions are titled, identified, selected and looked up. Titles get the most
 * attention: tables of examples fix what is stripped, and an exhaustive run compares the paste
 * removal with a slower model made of regular expressions. The remaining tests cover keys,
 * equality and hashing, the states that allow selection, snapshot lookups and the place a pending
 * decision belongs to. Device, assistant and session id together make up identity throughout, so
 * many fixtures share ids on purpose and differ in just one of the three.
 */
#include "TolmCore/MacSession.h"

#include "TolmCore/MacSnapshot.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using tolm::AssistantProvider;
using tolm::MacSession;
using tolm::MacSessionState;

// Gives a connected, ready session with fixed ids, so two results with different assistants still
// share device and session id. Tests change the returned copy when they need another place or
// state.
MacSession session(QString title, AssistantProvider provider = AssistantProvider::claude) {
    MacSession result;
    result.id = QStringLiteral("s1");
    result.deviceId = QStringLiteral("d1");
    result.provider = provider;
    result.title = std::move(title);
    result.state = MacSessionState::ready;
    result.connected = true;
    return result;
}

tolm::MacDevice device(QString id, QString name) {
    tolm::MacDevice result;
    result.id = std::move(id);
    result.name = std::move(name);
    return result;
}

struct TitleCase {
    const char* name;
    const char* title;
    const char* visible;
    friend void PrintTo(const TitleCase& row, std::ostream* out) { *out << row.name; }
};

class VisibleTitles : public ::testing::TestWithParam<TitleCase> {};

TEST_P(VisibleTitles, StripWrappersAndPastes) {
    EXPECT_EQ(MacSession::visibleTitle(QString::fromUtf8(GetParam().title)),
              QString::fromUtf8(GetParam().visible));
}

// Known wrapper elements are removed from the start of the title, and an unclosed one takes the
// rest of the text with it; a wrapper after other text stays. Pasted blocks with an id are removed
// anywhere. If that would leave nothing, the words inside the paste are kept with their whitespace
// collapsed, which is why the wrapper followed by a paste ends as "y".
INSTANTIATE_TEST_SUITE_P(
    Table, VisibleTitles,
    ::testing::Values(
        TitleCase{"trimmed", "  Fix the login form  \n", "Fix the login form"},
        TitleCase{"slashCommandOnly",
                  "<command-name>/clear</command-name>\n<command-message>clear</command-message>\n"
                  "<command-args></command-args>",
                  ""},
        TitleCase{"tagsIgnoreCase", "<COMMAND-NAME>/test</command-name> then tests", "then tests"},
        TitleCase{"openingTagWithAttributes", "<system-reminder kind=\"x\">remember</SYSTEM-REMINDER>\tGo on",
                  "Go on"},
        TitleCase{"unclosedWrapper", "<system-reminder>Keep going", ""},
        TitleCase{"bareTagAtEnd", "<bash-input", ""},
        TitleCase{"unknownTagKept", "<b>Bold</b> title", "<b>Bold</b> title"},
        TitleCase{"longerTagNameKept", "<command-names>x</command-names>",
                  "<command-names>x</command-names>"},
        TitleCase{"textBeforeWrapperKept", "Run <command-name>x</command-name>",
                  "Run <command-name>x</command-name>"},
        TitleCase{"wrapperThenUnknownTag", "<bash-stdout>ok</bash-stdout> <i>next</i>", "<i>next</i>"},
        TitleCase{"closedPaste", "Fix this <pasted_content id=\"1\">a\nb</pasted_content> please",
                  "Fix this please"},
        TitleCase{"openPasteToEnd", "Look: <pasted_content id=\"2\">never closed\nat all", "Look:"},
        TitleCase{"onlyPaste", "<pasted_content id=\"3\">  line one\n\n line\ttwo </pasted_content>",
                  "line one line two"},
        TitleCase{"pasteTagIgnoresCase", "A <PASTED_CONTENT ID=4>x</Pasted_Content> B", "A B"},
        TitleCase{"pasteWithoutIdKept", "Keep <pasted_content>  x </pasted_content>",
                  "Keep <pasted_content>  x </pasted_content>"},
        TitleCase{"wrapperThenPaste",
                  "<command-name>x</command-name> <pasted_content id=5>y</pasted_content>", "y"},
        TitleCase{"emptyPaste", "<pasted_content id=6></pasted_content>", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The pasted-block rules as regular expressions, the way they are first written down; the title code scans
// the text instead, which no tag layout can make quadratic.
QString pastesRemovedByExpressions(const QString& text) {
    // Unicode properties make é a word character for \b, so neither a tag name followed by é nor
    // "éid=" counts as a match, while "data-id=" does because the hyphen leaves a word boundary
    // before id.
    const auto pattern = [](const char* source) {
        return QRegularExpression(QString::fromLatin1(source),
                                  QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::UseUnicodePropertiesOption);
    };
    // Static, so that the expressions are built once and not again for each of the many thousand
    // layouts compared below.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    static const QRegularExpression anyPaste = pattern(R"(<pasted_content\b[^>]*\bid=)");
    // The lazy middle part stops at the nearest closing tag; a greedy one would run on to the last
    // and take the text between two pastes along.
    static const QRegularExpression closedPaste =
        pattern(R"(<pasted_content\b[^>]*\bid=[^>]*>[\s\S]*?</pasted_content\b[^>]*>)");
    static const QRegularExpression openPaste = pattern(R"(<pasted_content\b[^>]*\bid=[^>]*>[\s\S]*$)");
    static const QRegularExpression pasteTag = pattern(R"(</?pasted_content\b[^>]*>)");
    const auto collapsed = [](const QString& spaced) {
        return spaced.split(space, Qt::SkipEmptyParts).join(u' ');
    };
    // Without an opening tag that carries an id the text is returned untouched, whitespace
    // included. The test asks for no closing bracket, so "<pasted_content data-id=5 " gets past
    // it, matches neither removal below and merely loses its trailing space.
    if (!anyPaste.match(text).hasMatch()) {
        return text;
    }
    QString stripped = text;
    // Closed pastes must go first. The open pattern runs to the end of the text, so in the other
    // order "Fix this", a closed paste and "please" would lose the "please".
    stripped.replace(closedPaste, " ");
    stripped.replace(openPaste, " ");
    stripped = collapsed(stripped);
    if (!stripped.isEmpty()) {
        return stripped;
    }
    // Nothing but pastes was there, so this starts again from the original text and drops just the
    // tags, keeping what they enclose.
    QString untagged = text;
    untagged.replace(pasteTag, " ");
    return collapsed(untagged);
}

TEST(MacSessionTitles, PastesAreRemovedAsTheExpressionsWouldForEveryLayoutOfTags) {
    // The pieces mix real paste tags with near misses and loose fragments. Some lack their closing
    // bracket, so tags also form across pieces: "<pasted_content data-id=5 " followed by ">" makes
    // a complete opening tag.
    const QStringList pieces{"<pasted_content id=1>",
                             "</pasted_content>",
                             "<PASTED_CONTENT ID=2>",
                             "<pasted_contentx id=3>",
                             "<pasted_content>",
                             "<pasted_content xid=4>",
                             "<pasted_content data-id=5 ",
                             "</pasted_content",
                             "</pasted_content_x>",
                             "<pasted_content\u00e9 id=6>",
                             "<pasted_content \u00e9id=7>",
                             "x",
                             " \n",
                             ">",
                             "<",
                             "id="};
    QStringList layouts{""};
    // Each round adds every piece to every layout of the round before, so all sequences of one to
    // four pieces are compared: 16 + 256 + 4096 + 65536, or 69904 texts.
    for (int length = 1; length <= 4; ++length) {
        QStringList longer;
        for (const QString& layout : std::as_const(layouts)) {
            for (const QString& piece : pieces) {
                const QString text = layout + piece;
                longer.append(text);
                // Being fatal, the assertion ends the run at the first difference instead of
                // reporting thousands, and prints the text that caused it.
                ASSERT_EQ(MacSession::withoutPastes(text), pastesRemovedByExpressions(text))
                    << text.toStdString();
            }
        }
        layouts = longer;
    }
}

// The fallback applies when stripping leaves nothing, whether the title held a closed wrapper, an
// unclosed one or just spaces.
TEST(MacSessionTitles, EmptyVisibleTitleFallsBackToProviderName) {
    EXPECT_EQ(session("<command-name>/x</command-name>").displayTitle(), "Claude session");
    EXPECT_EQ(session("<system-reminder>open", AssistantProvider::quib).displayTitle(), "Zudivuv session");
    EXPECT_EQ(session("   ", AssistantProvider::codex).displayTitle(), "Codex session");
    EXPECT_EQ(session(" Fix it ").displayTitle(), "Fix it");
}

TEST(MacSessionKeys, ConversationKeyAndHashFollowDeviceProviderAndId) {
    MacSession codex = session("t", AssistantProvider::codex);
    EXPECT_EQ(codex.conversationKey(), "d1/codex/s1");
    MacSession claude = session("t", AssistantProvider::claude);
    EXPECT_NE(codex, claude);
    // The set needs hash and equality to agree: the repeated codex session collapses, while the
    // claude session with the same ids stays separate, giving two.
    QSet<MacSession> set{codex, claude, codex};
    EXPECT_EQ(set.size(), 2);
}

// Runs all eight combinations of state and connection; a ready or busy session that is not
// connected must not be selectable.
TEST(MacSessionSelectable, NeedsConnectionAndReadyOrBusy) {
    for (MacSessionState state :
         {MacSessionState::ready, MacSessionState::busy, MacSessionState::offline, MacSessionState::setup}) {
        for (bool connected : {true, false}) {
            MacSession candidate = session("t");
            candidate.state = state;
            candidate.connected = connected;
            const bool expected =
                connected && (state == MacSessionState::ready || state == MacSessionState::busy);
            EXPECT_EQ(candidate.selectable(), expected)
                << tolm::MacSessionStates::rawValue(state).toStdString() << " connected=" << connected;
        }
    }
}

TEST(MacSessionStates, RawValuesAndLabels) {
    EXPECT_EQ(tolm::MacSessionStates::label(MacSessionState::busy), "Working");
    EXPECT_EQ(tolm::MacSessionStates::label(MacSessionState::setup), "Needs setup");
    EXPECT_EQ(tolm::MacSessionStates::fromRawValue("offline"), MacSessionState::offline);
    // Raw values are matched with their case, so the capital letter makes this one unknown.
    EXPECT_EQ(tolm::MacSessionStates::fromRawValue("Ready"), std::nullopt);
}

TEST(MacSnapshotLookups, DeviceSessionsAndSelection) {
    tolm::MacSnapshot snapshot;
    // The id d1 appears twice so that the lookup below shows that the first match wins.
    snapshot.devices = {device("d1", "First"), device("d2", "Second"), device("d1", "Duplicate")};
    MacSession first = session("a");
    MacSession other = session("b");
    // With the device changed, this session shares assistant and session id with the selected one
    // and differs from it in the device alone.
    other.deviceId = "d2";
    MacSession second = session("c", AssistantProvider::codex);
    snapshot.sessions = {first, other, second};
    snapshot.selected.insert(AssistantProvider::claude, tolm::MacSelection{"d1", "s1"});

    EXPECT_EQ(snapshot.device(QString("d1"))->name, "First");
    EXPECT_EQ(snapshot.device(QString("d9")), std::nullopt);
    EXPECT_EQ(snapshot.device(std::nullopt), std::nullopt);
    // Sessions come back in snapshot order, across assistants, with the one on d2 left out.
    EXPECT_EQ(snapshot.sessionsOn(QString("d1")), (QList<MacSession>{first, second}));
    EXPECT_TRUE(snapshot.sessionsOn(std::nullopt).isEmpty());
    EXPECT_TRUE(snapshot.isSelected(first));
    EXPECT_FALSE(snapshot.isSelected(second)) << "same ids, but codex has no selection";
    EXPECT_FALSE(snapshot.isSelected(other));
    EXPECT_TRUE(tolm::MacSnapshot::empty().devices.isEmpty());
    EXPECT_NE(snapshot, tolm::MacSnapshot::empty());
}

TEST(PendingDecisionIdentity, JoinsPlaceAndDecisionId) {
    tolm::PendingDecision pending{"d1", AssistantProvider::quib, "s1", {}};
    pending.decision.id = "q7";
    // The id begins with the same device, assistant and session parts as a conversation key, so
    // equal decision ids in different sessions stay distinct.
    EXPECT_EQ(pending.id(), "d1/quib/s1/q7");
}

// Sets just the three parts that belongsTo is tested on and leaves the other fields at their
// defaults, which also shows that no title or connection is needed for a match.
tolm::MacSession placed(const char* id, const char* device, AssistantProvider provider) {
    tolm::MacSession session;
    session.id = id;
    session.deviceId = device;
    session.provider = provider;
    return session;
}

TEST(PendingDecisionIdentity, BelongsOnlyToTheSessionOfItsDeviceAssistantAndId) {
    const tolm::PendingDecision pending{"d1", AssistantProvider::codex, "s1", {}};
    EXPECT_TRUE(pending.belongsTo(placed("s1", "d1", AssistantProvider::codex)));
    // Each row changes exactly one part of the matching place, so a comparison that skipped a part
    // would fail on the row named after it.
    const struct {
        const char* name;
        tolm::MacSession session;
    } others[] = {
        {"another assistant", placed("s1", "d1", AssistantProvider::claude)},
        {"another device", placed("s1", "d2", AssistantProvider::codex)},
        {"another session", placed("s2", "d1", AssistantProvider::codex)},
    };
    for (const auto& other : others) {
        EXPECT_FALSE(pending.belongsTo(other.session)) << other.name;
    }
}

} // namespace
