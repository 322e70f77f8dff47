#pragma once

#include "TolmMac/Connector/ConnectorService.h"
#include "TolmMac/Support/UserFacingError.h"

#include <QString>

#include <optional>

namespace tolm::testing {

inline const QString pairingCode = QStringLiteral("PAIR-7Q2-ZX9");

// A provider that counts its calls and gives the code, or fails with a sentence of its own.
struct FakePairingCodeProvider {
    int calls = 0;
    std::optional<QString> failure;

    ConnectorService::PairingCodeProvider callback() {
        return [this]() -> QCoro::Task<QString> {
            ++calls;
            if (failure) {
                throw UserFacingError(*failure);
            }
            co_return pairingCode;
        };
    }
};

} // namespace tolm::testing
