/*
 * Rethrows a stored exception to find out its type and takes the text from it.
 */
#include "TolmMac/App/FailureSentence.h"

#include "TolmCore/Error.h"

namespace tolm {

QString failureSentence(const std::exception_ptr& failure, const QString& fallback) {
    try {
        // The pointer must hold an exception; rethrowing a null one is undefined.
        std::rethrow_exception(failure);
    } catch (const Error& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return fallback;
    }
}

} // namespace tolm
