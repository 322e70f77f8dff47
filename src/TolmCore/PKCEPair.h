#pragma once

#include <QString>

namespace tolm {

// The code verifier and S256 code challenge of one browser sign-in.
struct PKCEPair {
    QString verifier;
    QString challenge;

    friend bool operator==(const PKCEPair&, const PKCEPair&) = default;
};

} // namespace tolm
