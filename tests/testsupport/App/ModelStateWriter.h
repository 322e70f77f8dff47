/*
 * Lets a test set the application model's state directly, without running the flows that would
 * lead to it. The writer holds no state of its own: each call passes its value on to the setter of
 * the slice or part concerned, so the order of calls is up to the test. Values replace what was
 * there as a whole; nothing is merged.
 */
#pragma once

#include "TolmMac/App/AccountSlice.h"
#include "TolmMac/App/AppModel.h"
#include "TolmMac/App/ApplicationUpdate.h"
#include "TolmMac/App/InstalledAssistants.h"
#include "TolmMac/App/PreferencesSlice.h"
#include "TolmMac/App/SessionSlice.h"

#include <utility>

namespace tolm::testing {

// Puts the application model's state where a test starts from, writing each slice as its flows would.
class ModelStateWriter {
public:
    // Keeps only a reference, so the model must outlive the writer.
    explicit ModelStateWriter(AppModel& model)
        : m_model(model) {}

    void setAccount(AccountState value) { m_model.accountSlice().setAccount(std::move(value)); }
    void setSigningIn(bool value) { m_model.accountSlice().setSigningIn(value); }
    void setSignInError(std::optional<QString> value) {
        m_model.accountSlice().setSignInError(std::move(value));
    }
    void setEmailCodeSent(bool value) { m_model.accountSlice().setEmailCodeSent(value); }

    void setSnapshot(MacSnapshot value) { m_model.sessionSlice().setSnapshot(std::move(value)); }
    void setSnapshotLoaded(bool value) { m_model.sessionSlice().setSnapshotLoaded(value); }
    void setSnapshotError(std::optional<QString> value) {
        m_model.sessionSlice().setSnapshotError(std::move(value));
    }
    void setLink(LinkState value) { m_model.sessionSlice().setLink(std::move(value)); }
    void setLocal(ConnectorLocalState value) { m_model.sessionSlice().setLocal(std::move(value)); }
    // Takes the complete set: to add one entry, a test has to pass the existing ones along with
    // it.
    void setAnsweringInbox(QSet<QString> value) {
        m_model.sessionSlice().setAnsweringInbox(std::move(value));
    }
    void setInboxErrors(QHash<QString, QString> value) {
        m_model.sessionSlice().setInboxErrors(std::move(value));
    }

    void setSavedFolders(QStringList value) { m_model.preferencesSlice().setSavedFolders(std::move(value)); }
    void setInstalls(AssistantInstalls value) { m_model.assistants().setInstalls(std::move(value)); }
    void setUpdate(std::optional<AppRelease> value) {
        m_model.applicationUpdate().setOffered(std::move(value));
    }

    // The same, for a flow built over its own slices.
    static void setAccount(AccountSlice& slice, AccountState value) { slice.setAccount(std::move(value)); }
    // Needs no writer and no model, only the slice, which the caller keeps.
    static void setSnapshot(SessionSlice& slice, MacSnapshot value) { slice.setSnapshot(std::move(value)); }
    static void setSnapshotLoaded(SessionSlice& slice, bool value) { slice.setSnapshotLoaded(value); }
    static void setLocal(SessionSlice& slice, ConnectorLocalState value) { slice.setLocal(std::move(value)); }

private:
    AppModel& m_model;
};

} // namespace tolm::testing
