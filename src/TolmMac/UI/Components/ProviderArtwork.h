#pragma once

#include <QImage>

namespace tolm {

// The three logo pictures of the application's resources, each read once per process on first use. A
// missing or unreadable picture gives an empty image, which draws nothing.
class ProviderArtwork {
public:
    static const QImage& claude();
    // Used as a template: only its shape counts, tinted by the caller.
    static const QImage& codex();
    static const QImage& google();

    static QImage load(const QString& name);
};

} // namespace tolm
