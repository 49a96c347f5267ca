#pragma once

#include <system_error>

namespace OV {

// The engine's own error codes.
enum class OVErrorCode : int {
    UnknownException = 1,
    UnknownErrorCode = 2,
    GenericError = 3,
    InvalidArgument = 4,
    NullArgument = 5,
};

// The codes of the engine's futures and promises.
enum class FutureErrorCode : int {
    BrokenPromise = 0,
    FutureAlreadyRetrieved = 1,
    PromiseAlreadySatisfied = 2,
    NoState = 3,
};

// Each category is one process-wide instance, made on first use; codes are
// equal when their values are and they name the same instance.
const std::error_category& OVErrorCodeCategory();
const std::error_category& future_category();

std::error_code make_error_code(OVErrorCode code);
std::error_code make_error_code(FutureErrorCode code);

} // namespace OV

template <>
struct std::is_error_code_enum<OV::OVErrorCode> : std::true_type {
};
template <>
struct std::is_error_code_enum<OV::FutureErrorCode> : std::true_type {
};
