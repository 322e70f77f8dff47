#pragma once

#include "TolmCore/TimerFactory.h"

#include <QList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace tolm::devservice {

// Plays the pieces of a streamed reply one after another, each a pause after the one before, so that a
// client sees the stream grow. Without a pause (the default, as tests want it) every piece plays at once.
class PiecePacer {
public:
    using Piece = std::function<void()>;

    // `timers` must outlive the pacer; a pause of 0 plays every piece at once.
    void setPause(TimerFactory& timers, qint64 milliseconds);
    bool isPaced() const { return m_timers != nullptr && m_pause > 0; }

    // The first piece plays now, each later one a pause after the one before.
    void play(QList<Piece> pieces);
    // Plays the piece a pause from now (at once without a pause).
    void later(Piece piece);
    // Drops every piece still waiting.
    void stop();
    bool isPlaying() const;

private:
    TimerFactory* m_timers = nullptr;
    qint64 m_pause = 0;
    std::vector<std::unique_ptr<Timer>> m_waiting;
};

} // namespace tolm::devservice
