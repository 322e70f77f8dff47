/*
 * Plays pieces as a chain: each runs, then one timer holds all that remain, so with a pause of 200
 * three pieces run at 0, 200 and 400 ms.
 */
#include "devservice/PiecePacer.h"

#include <algorithm>

namespace tolm::devservice {

void PiecePacer::setPause(TimerFactory& timers, qint64 milliseconds) {
    m_timers = &timers;
    m_pause = std::max<qint64>(0, milliseconds);
}

void PiecePacer::play(QList<Piece> pieces) {
    if (pieces.isEmpty()) {
        return;
    }
    const Piece first = pieces.takeFirst();
    first();
    // Unpaced, this call comes straight back into play() until the list is empty.
    if (!pieces.isEmpty()) {
        later([this, rest = std::move(pieces)] { play(rest); });
    }
}

void PiecePacer::later(Piece piece) {
    if (!isPaced()) {
        piece();
        return;
    }
    std::erase_if(m_waiting, [](const std::unique_ptr<Timer>& timer) { return !timer->isActive(); });
    m_waiting.push_back(m_timers->singleShot(m_pause, std::move(piece)));
}

// Cancelling a timer also drops the pieces after it, which exist only in its closure.
void PiecePacer::stop() {
    for (const std::unique_ptr<Timer>& timer : m_waiting) {
        timer->cancel();
    }
}

bool PiecePacer::isPlaying() const {
    return std::any_of(m_waiting.cbegin(), m_waiting.cend(),
                       [](const std::unique_ptr<Timer>& timer) { return timer->isActive(); });
}

} // namespace tolm::devservice
