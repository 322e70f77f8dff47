#pragma once

#include "TolmMac/UI/Components/AvatarUser.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace tolm {

// The user's picture in a circle, or their initials when there is no picture ("T" for Tolm without a user).
class Avatar final : public QWidget {
    Q_OBJECT

public:
    Avatar(const std::optional<AvatarUser>& user, double size, const QImage& image = {},
           QWidget* parent = nullptr);

    // The initials drawn when there is no picture.
    static QString initialsText(const std::optional<AvatarUser>& user);
    static QString accessibleText(const std::optional<AvatarUser>& user);

    void setUser(const std::optional<AvatarUser>& user);
    void setImage(const QImage& image);
    bool showsPicture() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<AvatarUser> m_user;
    double m_size;
    QImage m_image;
};

} // namespace tolm
