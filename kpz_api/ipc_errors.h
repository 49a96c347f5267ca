#pragma once

#include <cstdint>

#include "system/error.h"

// The error classes of the interprocess layer.
namespace Ipc {

namespace Errors {
struct Base_traits {
    using Parent = Err::Error2;
    static constexpr const char* word = "Ipc";
};
namespace Flag {
struct Failed_traits {
    using Parent = Err::GenericError<Base_traits>;
    static constexpr const char* word = "Failed";
};
struct FailedNamedArgumentsSet {};
} // namespace Flag
namespace Protocol {
struct Base_traits {
    using Parent = Err::GenericError<Errors::Base_traits>;
    static constexpr const char* word = "Protocol";
};
struct SerializationError_traits {
    using Parent = Err::GenericError<Base_traits>;
    static constexpr const char* word = "SerializationError";
};
} // namespace Protocol
} // namespace Errors

// A flag operation failed; carries the Windows error number.
using FlagError = Err::GenericErrorEx<Errors::Flag::Failed_traits, Errors::Flag::FailedNamedArgumentsSet, int32_t>;
using ProtocolError = Err::GenericError<Errors::Protocol::Base_traits>;
using SerializationError = Err::GenericError<Errors::Protocol::SerializationError_traits>;

namespace AppMutexErrors {
struct Base_traits {
    using Parent = Err::Error2;
    static constexpr const char* word = "AppMutexError";
};
struct InvalidArg_traits {
    using Parent = Err::GenericError<Base_traits>;
    static constexpr const char* word = "InvalidArg";
};
struct Failed_traits {
    using Parent = Err::GenericError<Base_traits>;
    static constexpr const char* word = "Failed";
};
using InvalidArg = Err::GenericError<InvalidArg_traits>;
using Failed = Err::GenericError<Failed_traits>;
} // namespace AppMutexErrors

} // namespace Ipc
