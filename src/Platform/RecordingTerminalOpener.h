#pragma once

#include "Platform/TerminalOpener.h"

#include <QStringList>

namespace tolm {

// Remembers every script it was asked to open and answers each request with the configured result.
class RecordingTerminalOpener : public TerminalOpener {
public:
    void open(const QString& scriptPath, Completion completion) override {
        m_opened.append(scriptPath);
        completion(m_failure);
    }

    const QStringList& opened() const { return m_opened; }
    // Every later request fails with this sentence; nothing makes them succeed again.
    void failWith(const QString& error) { m_failure = error; }

private:
    QStringList m_opened;
    std::optional<QString> m_failure;
};

} // namespace tolm
