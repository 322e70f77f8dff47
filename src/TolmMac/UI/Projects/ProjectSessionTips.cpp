#include "TolmMac/UI/Projects/ProjectSessionTips.h"

#include <QTextDocument>

namespace tolm {

QString ProjectSessionTips::tip(const QString& title) {
    return QStringLiteral("Open %1").arg(title);
}

QVariant ProjectSessionTips::data(const QModelIndex& index, int role) const {
    if (role == Qt::ToolTipRole) {
        const QString title = QIdentityProxyModel::data(index, Qt::DisplayRole).toString();
        return Qt::convertFromPlainText(tip(title), Qt::WhiteSpaceNormal);
    }
    return QIdentityProxyModel::data(index, role);
}

} // namespace tolm
