#pragma once

#include "TolmMac/Auth/WebAuthSession.h"
#include "TolmMac/Support/HttpTransport.h"

#include <QList>

#include <optional>

namespace tolm {

// A web authentication session for tests. By default it plays the browser against the local stand-in: it
// requests the sign-in address without following redirects and returns the callback it is sent to. It can
// instead end as cancelled, fail, or return a given address.
class FakeWebAuthSession final : public WebAuthSession {
public:
    enum class Behaviour { followRedirect, cancel, fail, returnURL };

    explicit FakeWebAuthSession(HttpTransport& transport);

    void setBehaviour(Behaviour behaviour, QUrl url = QUrl()) {
        m_behaviour = behaviour;
        m_url = std::move(url);
    }
    const QList<QUrl>& openedURLs() const { return m_opened; }

    QCoro::Task<WebAuthOutcome> run(QUrl url, QString callbackScheme) override;
    void cancel() override {}

private:
    HttpTransport& m_transport;
    Behaviour m_behaviour = Behaviour::followRedirect;
    QUrl m_url;
    QList<QUrl> m_opened;
};

} // namespace tolm
