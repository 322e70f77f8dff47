/*
 * Classifies a captured exception by rethrowing it and seeing which handler catches it. The
 * pointer must hold an exception, since rethrowing a null one is undefined.
 */
#include "TolmCore/Failure.h"

#include "TolmCore/Error.h"

namespace tolm::Failure {

QString sentence(const std::exception_ptr& failure, const QString& fallback) {
    try {
        std::rethrow_exception(failure);
    } catch (const Error& error) {
        return error.message().isEmpty() ? fallback : error.message();
    } catch (...) {
        return fallback;
    }
}

bool isCancellation(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Cancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace tolm::Failure
