#pragma once

#include <QIdentityProxyModel>

namespace tolm {

// The session rows of a project, each with "Open " and the session's full title as its tooltip.
class ProjectSessionTips final : public QIdentityProxyModel {
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override;
    static QString tip(const QString& title);
};

} // namespace tolm
