/*
 * Stores the notice and signals a change only when it differs.
 */
#include "TolmMac/App/NoticeBoard.h"

namespace tolm {

void NoticeBoard::setNotice(std::optional<Notice> notice) {
    if (notice == m_notice) {
        return;
    }
    m_notice = std::move(notice);
    Q_EMIT noticeChanged();
}

} // namespace tolm
