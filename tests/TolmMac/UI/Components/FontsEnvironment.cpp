#include "TolmMac/UI/Components/Fonts.h"

#include <gtest/gtest.h>

namespace tolm {
namespace {

// Measured sizes depend on the letters, so every test measures with the same font files.
class FontsEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { Fonts::load(); }
};

[[maybe_unused]] const auto* const fonts = ::testing::AddGlobalTestEnvironment(new FontsEnvironment);

} // namespace
} // namespace tolm
