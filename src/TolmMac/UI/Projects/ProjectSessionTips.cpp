/*
 * Passes the session list through unchanged except for the tooltip role, which is built from the
 * row's display text: a row titled "Fix tests" gets "Open Fix tests".
 */
#include "TolmMac/UI/Projects/ProjectSessionTips.h"

#include "TolmMac/UI/Components/PlainToolTip.h"

#include <QTextDocument>

namespace tolm {

QString ProjectSessionTips::tip(const QString& title) {
    return QStringLiteral("Open %1").arg(title);
}

QVariant ProjectSessionTips::data(const QModelIndex& index, int role) const {
    if (role == Qt::ToolTipRole) {
        const QString title = QIdentityProxyModel::data(index, Qt::DisplayRole).toString();
        return plainToolTip(tip(title));
    }
    return QIdentityProxyModel::data(index, role);
}

} // namespace tolm
