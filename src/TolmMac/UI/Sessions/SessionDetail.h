#pragma once

#include "TolmCore/MacSession.h"
#include "TolmMac/UI/Sessions/DecisionCardList.h"
#include "TolmMac/UI/Sessions/SessionDetailLogic.h"
#include "TolmMac/UI/Sessions/SessionsViewModels.h"

#include <QHash>
#include <QWidget>

class QStackedWidget;

namespace tolm {

class ActivitySpinner;
class ElidedLabel;
class FollowUpBar;
class ProviderGlyph;
class QuietButton;
class SecondaryButton;
class StatePill;
class ThemedLabel;
class TranscriptView;

// The open session: live, its transcript, decision cards and a follow-up composer; not live, the decisions
// the service lists for it, or a waiting panel with "Try Again". Drafts are kept per session, so a follow-up
// typed for one session is never sent to another.
class SessionDetail final : public QWidget {
    Q_OBJECT

public:
    SessionDetail(const SessionsViewModels& models, const MacSession& session, QWidget* parent = nullptr);

    const MacSession& session() const { return m_session; }
    // The same view follows another session, or a newer record of this one.
    void setSession(const MacSession& session);

    SessionDetailLogic::Form form() const { return m_form; }
    QString draft() const;
    TranscriptView* transcript() const { return m_transcript; }

private:
    void refresh();
    void updateHeader(bool live);
    void updateCards(bool live, const QList<PendingDecision>& pending);
    void updateFollowUp();
    void send();
    void showFolder();
    bool folderAvailable() const;
    DecisionCardList::Entry pendingEntry(const PendingDecision& pending) const;

    SessionsViewModels m_models;
    MacSession m_session;
    SessionDetailLogic::Form m_form = SessionDetailLogic::Form::waiting;
    // The session `m_form` was worked out for.
    QString m_formSessionKey;
    QHash<QString, QString> m_drafts;

    QWidget* m_header;
    QWidget* m_glyphHolder;
    ProviderGlyph* m_glyph = nullptr;
    ElidedLabel* m_title;
    ElidedLabel* m_subtitle;
    StatePill* m_pill;
    SecondaryButton* m_stop;
    QuietButton* m_folder;
    QStackedWidget* m_forms;
    QWidget* m_livePage;
    TranscriptView* m_transcript;
    DecisionCardList* m_liveCards;
    FollowUpBar* m_followUp;
    DecisionCardList* m_pendingCards;
    QWidget* m_pendingPage;
    QWidget* m_waitingPage;
    ThemedLabel* m_waitingText;
};

} // namespace tolm
