#include "TolmAwakeHelperKit/ProcLidState.h"

#include <QDir>
#include <QFile>

namespace tolm {

ProcLidState::ProcLidState(QString directory)
    : m_directory(std::move(directory)) {}

std::optional<bool> ProcLidState::lidClosed() {
    const QDir lids(m_directory);
    std::optional<bool> closed;
    for (const QString& name : lids.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QFile state(lids.filePath(name) + QStringLiteral("/state"));
        if (!state.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString text = QString::fromUtf8(state.read(256)).simplified();
        if (text.endsWith(QStringLiteral(" closed"))) {
            return true;
        }
        if (text.endsWith(QStringLiteral(" open"))) {
            closed = false;
        }
    }
    return closed;
}

} // namespace tolm
