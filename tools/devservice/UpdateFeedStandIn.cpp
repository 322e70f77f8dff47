/*
 * Registers one GET route per folder; each looks up its answer at request time, so a later
 * publish() replaces it without touching the routes.
 */
#include "devservice/UpdateFeedStandIn.h"

namespace tolm::devservice {

UpdateFeedStandIn::UpdateFeedStandIn(HttpServer& server) {
    for (const QString& folder : {production, development}) {
        server.route("GET", path(folder), [this, folder](const ServerRequest&, ServerReply reply) {
            // An unpublished folder yields a default Answer: 404, empty body.
            const Answer answer = m_answers.value(folder);
            reply.send(answer.status, answer.body);
        });
    }
}

void UpdateFeedStandIn::publish(const QString& folder, QByteArray body, int status) {
    m_answers.insert(folder, Answer{status, std::move(body)});
}

} // namespace tolm::devservice
