#pragma once

#include <QObject>

#include <utility>

namespace tolm {

// Stores the value and emits the owner's signal for it, only when it differs from the one held.
template <typename Owner, typename T>
bool assignAnnounced(Owner& owner, T& field, T value, void (Owner::*changed)()) {
    if (field == value) {
        return false;
    }
    field = std::move(value);
    Q_EMIT(owner.*changed)();
    return true;
}

} // namespace tolm
