#pragma once

#include "Platform/TerminalOpener.h"

#include <QList>
#include <QStringList>

namespace tolm {

// Remembers every script it was asked to open. Each request is answered at once with the configured
// result, or, while answers are held, only when the test calls `answerHeld`.
class RecordingTerminalOpener : public TerminalOpener {
public:
    void open(const QString& scriptPath, Completion completion) override {
        m_opened.append(scriptPath);
        if (m_holding) {
            m_held.append(std::move(completion));
        } else {
            completion(m_failure);
        }
    }

    const QStringList& opened() const { return m_opened; }
    // Every later request fails with this sentence.
    void failWith(const QString& error) { m_failure = error; }
    void holdAnswers() { m_holding = true; }
    void answerHeld(const std::optional<QString>& error) {
        const QList<Completion> held = std::exchange(m_held, {});
        for (const Completion& completion : held) {
            completion(error);
        }
    }

private:
    QStringList m_opened;
    std::optional<QString> m_failure;
    bool m_holding = false;
    QList<Completion> m_held;
};

} // namespace tolm
