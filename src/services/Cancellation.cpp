/*
 * Sorts cancellations from real failures by the exception's dynamic type; the pointer overload
 * rethrows what it holds to reach the other one, and an unrelated exception type answers false.
 */
#include "services/Cancellation.h"

#include "platform/Failure.h"
#include "platform/PlatformError.h"

bool isCancellation(const std::exception &error)
{
    if (dynamic_cast<const Cancelled *>(&error))
        return true;
    if (const auto *platform = dynamic_cast<const PlatformError *>(&error))
        return platform->isAbort();
    return false;
}

bool isCancellation(const std::exception_ptr &error)
{
    // std::rethrow_exception() requires a non-null pointer.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return isCancellation(e);
    } catch (...) {
        return false;
    }
}
