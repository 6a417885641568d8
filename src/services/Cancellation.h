#pragma once

#include <exception>

// Whether a failure is a cancellation, which is never shown to the user: a cancelled operation (Cancelled)
// or a network request aborted on purpose. A request that timed out is a real failure and answers false,
// as does every JiraError.
bool isCancellation(const std::exception &error);
bool isCancellation(const std::exception_ptr &error);
