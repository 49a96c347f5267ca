#pragma once

// The engine's exception for misused script promises: a std::error_code
// (normally of the standard future category) whose text is
// "future_error: " followed by the category's message for the code.

#include <stdexcept>
#include <system_error>

namespace OV {

class future_error : public std::logic_error {
public:
    explicit future_error(std::error_code code) : std::logic_error("future_error: " + code.message()), code_(code) {}

    const std::error_code& code() const noexcept { return code_; }

private:
    std::error_code code_;
};

} // namespace OV
