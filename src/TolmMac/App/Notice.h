#pragma once

#include <QString>
#include <QUuid>

namespace tolm {

// A short message shown as the main window's toast; every notice is new, even with the same text.
struct Notice {
    enum class Tone { info, success, warning };

    QUuid id = QUuid::createUuid();
    Tone tone = Tone::info;
    QString text;

    static Notice make(Tone tone, QString text) { return {QUuid::createUuid(), tone, std::move(text)}; }

    friend bool operator==(const Notice&, const Notice&) = default;
};

} // namespace tolm
