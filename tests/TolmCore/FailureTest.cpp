/*
 * Checks which exceptions may supply the sentence given back and which count as a cancellation,
 * using exception pointers of several types.
 */
#include "TolmCore/Failure.h"

#include "TolmCore/DecodingError.h"
#include "TolmCore/Error.h"
#include "TolmCore/TransportError.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace tolm;

namespace {

// Wraps any value, even an int, without a throw statement. The parameter hides tolm::Failure
// inside this helper only.
template <typename Failure> std::exception_ptr thrown(Failure failure) {
    return std::make_exception_ptr(std::move(failure));
}

TEST(Failure, OnlyAnErrorWithASentenceGivesItsOwnWords) {
    const QString fallback = QStringLiteral("Try again.");
    EXPECT_EQ(
        Failure::sentence(thrown(DecodingError(QStringLiteral("The event could not be read."))), fallback),
        "The event could not be read.");
    // An Error with no text has no sentence to offer, so the fallback is used.
    EXPECT_EQ(Failure::sentence(thrown(Error(QString())), fallback), fallback);
    EXPECT_EQ(Failure::sentence(thrown(TransportError(QStringLiteral("no connection"))), fallback), fallback);
    EXPECT_EQ(Failure::sentence(thrown(Cancelled()), fallback), fallback);
    EXPECT_EQ(Failure::sentence(thrown(std::runtime_error("raw")), fallback), fallback);
    EXPECT_EQ(Failure::sentence(thrown(42), fallback), fallback);

    EXPECT_TRUE(Failure::isCancellation(thrown(Cancelled())));
    // The type decides, not the wording.
    EXPECT_FALSE(Failure::isCancellation(thrown(Error(QStringLiteral("Cancelled.")))));
    EXPECT_FALSE(Failure::isCancellation(thrown(TransportError(QStringLiteral("cancelled")))));
}

} // namespace
