#include "cstdmf/error_categories.h"

namespace OV {

const std::error_category& OVErrorCodeCategory()
{
    class ErrorCategory final : public std::error_category {
    public:
        const char* name() const noexcept override { return "OVErrorCodeCategory"; }

        std::string message(int code) const override
        {
            switch (static_cast<OVErrorCode>(code)) {
            case OVErrorCode::UnknownException:
                return "Unknown Exception";
            case OVErrorCode::UnknownErrorCode:
                return "Unknown error code";
            case OVErrorCode::GenericError:
                return "Generic Error";
            case OVErrorCode::InvalidArgument:
                return "Invalid Argument";
            case OVErrorCode::NullArgument:
                return "Null Argument";
            }
            return "Unknown Error";
        }
    };
    static const ErrorCategory category;
    return category;
}

const std::error_category& future_category()
{
    class ErrorCategory final : public std::error_category {
    public:
        const char* name() const noexcept override { return "future"; }

        std::string message(int code) const override
        {
            switch (static_cast<FutureErrorCode>(code)) {
            case FutureErrorCode::BrokenPromise:
                return "Broken promise";
            case FutureErrorCode::FutureAlreadyRetrieved:
                return "Future already retrieved";
            case FutureErrorCode::PromiseAlreadySatisfied:
                return "Promise already satisfied";
            case FutureErrorCode::NoState:
                return "No associated state";
            }
            return "Unknown Error";
        }
    };
    static const ErrorCategory category;
    return category;
}

std::error_code make_error_code(OVErrorCode code)
{
    return {static_cast<int>(code), OVErrorCodeCategory()};
}

std::error_code make_error_code(FutureErrorCode code)
{
    return {static_cast<int>(code), future_category()};
}

} // namespace OV
