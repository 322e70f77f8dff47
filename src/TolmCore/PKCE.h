#pragma once

#include "TolmCore/PKCEPair.h"

namespace tolm::PKCE {

// A fresh pair from 32 secure random bytes. Throws tolm::Error when no secure randomness is available.
PKCEPair generate();
PKCEPair pair(const QString& verifier);

} // namespace tolm::PKCE
